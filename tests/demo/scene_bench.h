// Shared pieces of the box scenes' benchmarks: the headless demo context, the Director's
// fixed passes on their own (teal lift, grain, glow), and the edge pass issued as plain GL
// and shader-runtime calls, for the floors.
#pragma once

#include "demo/assets.h"
#include "engine/base/gl.h"
#include "engine/graphics/render/edge.h"
#include "engine/graphics/render/flags.h"
#include "engine/graphics/render/frame.h"
#include "engine/graphics/render/gl_state.h"
#include "engine/graphics/render/overlays.h"
#include "engine/graphics/render/shaders.h"
#include "engine/graphics/render/viewport.h"
#include "engine/graphics/texture/texture.h"
#include "tests/demo/demo_fixture.h"

inline void openBenchContext()
{
    static HeadlessContext* context = openDemoContext(screenConfig(1280, 720, 1.0f));
    (void)context;
}

// What the Director lays over every frame once the scene has drawn.
inline void directorFixedPasses()
{
    drawColourQuad(0.0f, 0.1f, 0.1f, 1.0f, RF_BLEND_ADD);
    setup2D(RF_BLEND_ALPHA);
    bindTexture(grainTexture, 0);
    glColor4f(1.0f, 1.0f, 1.0f, 0.1f);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0), glVertex2f(-1, -1);
    glTexCoord2f(1, 0), glVertex2f(1, -1);
    glTexCoord2f(1, 1), glVertex2f(1, 1);
    glTexCoord2f(0, 1), glVertex2f(-1, 1);
    glEnd();
    const float tint[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    buildGlow(glowChain, 1, 1.0f, 9, tint);
    currentTarget = nullptr;
    drawGlow(glowChain, 1.0f, 1, 0);
}

// The edge pass as plain calls: copy the frame, clear, draw the source through the two
// programs on a screen quad in the 1280 x 720 viewport.
inline void rawEdgePass(float bias, float scale, float cthru)
{
    const Texture* source = sceneTarget;
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, source->name);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, 1280, 720);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(-1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScalef(source->scaleS, source->scaleT, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    shaderSetStateMatrix(modelViewParam, StateMatrix::ModelView);
    shaderSetStateMatrix(modelViewProjParam, StateMatrix::ModelViewProjection);
    shaderSetStateMatrix(textureMatrixParam, StateMatrix::Texture);
    shaderBindProgram(vertexProgram);
    shaderEnableProfile(vertexProfile);
    shaderSetTexture(colortexParam, source->name);
    shaderSetFloat(radiusxParam, source->scaleS / static_cast<float>(source->width));
    shaderSetFloat(radiusyParam, source->scaleT / static_cast<float>(source->height));
    shaderSetFloat(biasParam, bias);
    shaderSetFloat(scaleParam, scale);
    shaderSetFloat(cthruParam, cthru);
    shaderBindProgram(edgeProgram);
    shaderEnableProfile(fragmentProfile);
    shaderEnableTexture(colortexParam);
    glBegin(GL_QUADS);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const float coords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        glMultiTexCoord2fARB(GL_TEXTURE0_ARB, coords[i][0], coords[i][1]);
        glMultiTexCoord2fARB(GL_TEXTURE1_ARB, coords[i][0], coords[i][1]);
        glVertex2f(corners[i][0], corners[i][1]);
    }
    glEnd();
    shaderDisableTexture(colortexParam);
    shaderDisableProfile(fragmentProfile);
    shaderDisableProfile(vertexProfile);
    // The floor set the GL's switches behind the state helper's back.
    forgetGLState();
}

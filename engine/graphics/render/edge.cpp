// The edge pass and the programs behind it. The state matrices are read when the vertex
// program's parameters are set, so the pass sets up its 2D view and binds the source
// (which puts the source's scale into the texture matrix) before binding the programs.
#include "engine/graphics/render/edge.h"

#include "engine/base/gl.h"
#include "engine/graphics/render/flags.h"
#include "engine/graphics/render/frame.h"
#include "engine/graphics/render/shaders.h"
#include "engine/graphics/render/viewport.h"
#include "engine/graphics/texture/texture.h"

ShaderProgram* vertexProgram = nullptr;
ShaderProgram* edgeProgram = nullptr;
ShaderParameter* modelViewParam = nullptr;
ShaderParameter* modelViewProjParam = nullptr;
ShaderParameter* textureMatrixParam = nullptr;
ShaderParameter* colortexParam = nullptr;
ShaderParameter* radiusxParam = nullptr;
ShaderParameter* radiusyParam = nullptr;
ShaderParameter* biasParam = nullptr;
ShaderParameter* scaleParam = nullptr;
ShaderParameter* cthruParam = nullptr;

void loadEdgePrograms()
{
    vertexProgram = plixLoadVS(vertexProgramSource, nullptr);
    modelViewParam = shaderNamedParameter(vertexProgram, "modelView");
    modelViewProjParam = shaderNamedParameter(vertexProgram, "modelViewProj");
    textureMatrixParam = shaderNamedParameter(vertexProgram, "textureMatrix");

    edgeProgram = plixLoadPS(edgeProgramSource, nullptr);
    colortexParam = shaderNamedParameter(edgeProgram, "colortex");
    radiusxParam = shaderNamedParameter(edgeProgram, "radiusx");
    radiusyParam = shaderNamedParameter(edgeProgram, "radiusy");
    biasParam = shaderNamedParameter(edgeProgram, "bias");
    scaleParam = shaderNamedParameter(edgeProgram, "scale");
    cthruParam = shaderNamedParameter(edgeProgram, "cthru");

    // The runtime links a GL program the first time a pair of stages runs together; one
    // bind cycle here does that at load time instead of in the first frame.
    shaderBindProgram(vertexProgram);
    shaderEnableProfile(vertexProfile);
    shaderBindProgram(edgeProgram);
    shaderEnableProfile(fragmentProfile);
    shaderDisableProfile(fragmentProfile);
    shaderDisableProfile(vertexProfile);
}

void bindEdgePrograms(const Texture* source, float bias, float scale, float cthru)
{
    shaderSetStateMatrix(modelViewParam, StateMatrix::ModelView);
    shaderSetStateMatrix(modelViewProjParam, StateMatrix::ModelViewProjection);
    shaderSetStateMatrix(textureMatrixParam, StateMatrix::Texture);
    shaderBindProgram(vertexProgram);
    shaderEnableProfile(vertexProfile);

    shaderSetTexture(colortexParam, source->name);
    // One texel across and upwards, in the scaled coordinates the program receives.
    shaderSetFloat(radiusxParam, source->scaleS / static_cast<float>(source->width));
    shaderSetFloat(radiusyParam, source->scaleT / static_cast<float>(source->height));
    shaderSetFloat(biasParam, bias);
    shaderSetFloat(scaleParam, scale);
    shaderSetFloat(cthruParam, cthru);
    shaderBindProgram(edgeProgram);
    shaderEnableProfile(fragmentProfile);
    shaderEnableTexture(colortexParam);
}

void unbindEdgePrograms()
{
    shaderDisableTexture(colortexParam);
    shaderDisableProfile(fragmentProfile);
    shaderDisableProfile(vertexProfile);
}

void edgePass(const Texture* source, Texture* target, float bias, float scale, float cthru)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();

    copyFrameToTarget(source);
    resetSceneState(nullptr);
    glClear(GL_COLOR_BUFFER_BIT);

    currentTarget = target;
    setup2D(0x100); // RF_NO_DEPTH_TEST

    bindEdgePrograms(source, bias, scale, cthru);
    drawScreenQuad();
    unbindEdgePrograms();

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// The resets put the GL state back into the engine's default form before a frame
// (resetFrameState) and at the start of a scene (resetSceneState); both end with no
// current target and the overlay's line counter at the top.
#include "engine/graphics/render/frame.h"

#include "engine/base/gl.h"
#include "engine/base/globals.h"
#include "engine/graphics/render/gl_state.h"
#include "engine/graphics/render/quads.h"
#include "engine/graphics/render/viewport.h"

const Colour clearOnly = {0.0f, 0.0f, 0.0f, 1.0f};

void setup2D(RenderFlags flags)
{
    applyRenderFlags(flags | RF_NO_CULL | RF_NO_DEPTH_TEST);
    disableCap(GL_LIGHTING);
    disableCap(GL_FOG);
    disableTexGen();
    // Full-screen passes interpolate their colours even when the word asks for flat shading.
    glShadeModel(GL_SMOOTH);
    disableCap(GL_AUTO_NORMAL);
    setOrthoViewport();
}

void clearFrame(const Colour* colour)
{
    applyViewport();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    // Clears ignore the viewport: the bars of the letterboxed screen are blanked too.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The clear-only record is recognised by its address, so a caller can still ask for an
    // opaque black picture area with a record of its own holding the same values. A null
    // record is treated as clear-only.
    if (colour == &clearOnly || colour == nullptr)
        return;

    pushAllState();
    setOrthoViewport();
    disableCap(GL_FOG);
    disableCap(GL_TEXTURE_2D);
    disableCap(GL_CULL_FACE);
    disableCap(GL_DEPTH_TEST);
    disableCap(GL_LIGHTING);
    // Added onto black with alpha 0, the picture area becomes exactly the colour.
    enableCap(GL_BLEND);
    setBlendFunc(GL_ONE, GL_ONE);
    glColor4f(colour->red, colour->green, colour->blue, colour->alpha);
    drawScreenQuad();
    popAllState();
}

void resetFrameState(const Colour* colour)
{
    glFrontFace(GL_CCW);
    enableCap(GL_CULL_FACE);
    setCullFace(GL_BACK);

    disableCap(GL_LIGHTING);
    disableCap(GL_BLEND);
    disableCap(GL_FOG);

    enableCap(GL_DEPTH_TEST);
    setDepthFunc(GL_LEQUAL);

    disableTexGen();
    disableCap(GL_TEXTURE_1D);
    disableCap(GL_TEXTURE_2D);

    glShadeModel(GL_SMOOTH);
    enableCap(GL_NORMALIZE);
    disableCap(GL_AUTO_NORMAL);

    enableCap(GL_ALPHA_TEST);
    setAlphaFunc(GL_ALWAYS, 0.0f);

    // GL_LOGIC_OP is the colour-index logic op; in RGBA mode the colour one is what would
    // take effect, so both go off.
    constexpr GLenum offCaps[] = {GL_COLOR_MATERIAL, GL_DITHER,        GL_LINE_SMOOTH,  GL_POLYGON_SMOOTH,
                                  GL_POINT_SMOOTH,   GL_SCISSOR_TEST,  GL_STENCIL_TEST, GL_LINE_STIPPLE,
                                  GL_LOGIC_OP,       GL_COLOR_LOGIC_OP};
    for (GLenum cap : offCaps)
        disableCap(cap);

    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    for (int plane = 0; plane < 6; ++plane)
        disableCap(GL_CLIP_PLANE0 + plane);

    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    setDepthMask(true);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    constexpr GLfloat ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    constexpr GLfloat diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    constexpr GLfloat specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    constexpr GLfloat emission[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);

    if (antiAlias == 1)
        enableCap(GL_MULTISAMPLE_ARB);

    if (colour)
        clearFrame(colour);

    currentTarget = nullptr;
}

void resetSceneState(const Colour* colour)
{
    applyRenderFlags(0);
    disableTextureUnits();

    disableCap(GL_LIGHTING);
    disableCap(GL_FOG);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    // The clear still sees the caller's currentTarget, so a scene can clear its target area.
    if (colour)
        clearFrame(colour);

    currentTarget = nullptr;
}

void drawColourQuad(float red, float green, float blue, float alpha, RenderFlags flags)
{
    pushAllState();
    setup2D(flags);
    disableTextureUnits();
    // Again without the no-cull and no-depth-test that setup2D adds: the quad is culled and
    // depth-tested as the word alone says. It is counter-clockwise, so culling keeps it.
    applyRenderFlags(flags);
    glColor4f(red, green, blue, alpha);
    drawQuad(GL_QUADS, kScreenRect, kUnitRect, kNoCoordUnits);
    popAllState();
}

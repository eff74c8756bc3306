// The resets put the GL state back into the engine's default form before a frame
// (resetFrameState) and at the start of a scene (resetSceneState); both end with no
// current target and the overlay's line counter at the top.
#include "engine/render/frame.h"

#include "engine/render/viewport.h"
#include "engine/shell/gl.h"
#include "engine/shell/globals.h"

const Colour clearOnly = {0.0f, 0.0f, 0.0f, 1.0f};

void setup2D(RenderFlags flags)
{
    applyRenderFlags(flags | RF_NO_CULL | RF_NO_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    disableTexGen();
    // Full-screen passes interpolate their colours even when the word asks for flat shading.
    glShadeModel(GL_SMOOTH);
    glDisable(GL_AUTO_NORMAL);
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
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    // Added onto black with alpha 0, the picture area becomes exactly the colour.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor4f(colour->red, colour->green, colour->blue, colour->alpha);
    drawScreenQuad();
    popAllState();
}

void resetFrameState(const Colour* colour)
{
    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);

    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    disableTexGen();
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);

    glShadeModel(GL_SMOOTH);
    glEnable(GL_NORMALIZE);
    glDisable(GL_AUTO_NORMAL);

    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_ALWAYS, 0.0f);

    // GL_LOGIC_OP is the colour-index logic op; in RGBA mode the colour one is what would
    // take effect, so both go off.
    constexpr GLenum offCaps[] = {GL_COLOR_MATERIAL, GL_DITHER,        GL_LINE_SMOOTH,  GL_POLYGON_SMOOTH,
                                  GL_POINT_SMOOTH,   GL_SCISSOR_TEST,  GL_STENCIL_TEST, GL_LINE_STIPPLE,
                                  GL_LOGIC_OP,       GL_COLOR_LOGIC_OP};
    for (GLenum cap : offCaps)
        glDisable(cap);

    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    for (int plane = 0; plane < 6; ++plane)
        glDisable(GL_CLIP_PLANE0 + plane);

    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDepthMask(GL_TRUE);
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
        glEnable(GL_MULTISAMPLE_ARB);

    if (colour)
        clearFrame(colour);

    currentTarget = nullptr;
}

void resetSceneState(const Colour* colour)
{
    applyRenderFlags(0);
    disableTextureUnits();

    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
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
    glBegin(GL_QUADS);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(1.0f, -1.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    popAllState();
}

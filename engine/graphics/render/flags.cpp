// applyRenderFlags turns a draw's word into the render-state switches, which it sets
// through the state helper like every other pass. Also the helpers that switch texture
// units and client arrays off.
#include "engine/graphics/render/flags.h"

#include "engine/base/gl.h"
#include "engine/base/globals.h"
#include "engine/graphics/render/gl_state.h"

namespace
{

struct BlendMode {
    RenderFlags bit;
    GLenum source;
    GLenum destination;
};

// Checked in this order; the first bit present wins. The order is not the bit order:
// additive beats everything, so 0x2400 adds and does not alpha-test.
constexpr BlendMode kBlendModes[] = {
    {RF_BLEND_ADD, GL_ONE, GL_ONE},
    {RF_BLEND_MUL_INV, GL_ZERO, GL_ONE_MINUS_SRC_COLOR},
    {RF_BLEND_INVERT, GL_ONE_MINUS_DST_COLOR, GL_ZERO},
    {RF_BLEND_MUL, GL_ZERO, GL_SRC_COLOR},
    {RF_BLEND_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {RF_BLEND_INV_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA},
    {RF_BLEND_DST_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA},
    {RF_BLEND_SCREEN, GL_ONE, GL_ONE_MINUS_SRC_COLOR},
    {RF_BLEND_EXCLUDE, GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR},
};

} // namespace

void disableTexGen()
{
    disableCap(GL_TEXTURE_GEN_Q);
    disableCap(GL_TEXTURE_GEN_R);
    disableCap(GL_TEXTURE_GEN_S);
    disableCap(GL_TEXTURE_GEN_T);
}

void applyRenderFlags(RenderFlags flags)
{
    flags &= RENDER_STATE_MASK;

    const BlendMode* blend = nullptr;
    for (const BlendMode& mode : kBlendModes) {
        if (flags & mode.bit) {
            blend = &mode;
            break;
        }
    }

    if (flags & RF_NO_CULL) {
        disableCap(GL_CULL_FACE);
    } else {
        enableCap(GL_CULL_FACE);
        setCullFace((flags & RF_CULL_FRONT) ? GL_FRONT : GL_BACK);
    }

    // Each switch is set once to its final value, so a word repeated sends nothing.
    // Blended layers are drawn over geometry at the same depth, so equal depth passes
    // (with the depth test off too).
    setCap(GL_DEPTH_TEST, (flags & RF_NO_DEPTH_TEST) == 0);
    setDepthFunc(blend ? GL_LEQUAL : GL_LESS);
    setDepthMask((flags & (RF_NO_DEPTH_TEST | RF_NO_DEPTH_WRITE)) == 0);

    // Fully transparent fragments of an alpha blend must not write depth either.
    const bool alphaTest = blend && blend->bit == RF_BLEND_ALPHA;
    setCap(GL_ALPHA_TEST, alphaTest);
    if (alphaTest)
        setAlphaFunc(GL_GREATER, 0.0f);

    setCap(GL_BLEND, blend != nullptr);
    if (blend)
        setBlendFunc(blend->source, blend->destination);

    glShadeModel((flags & RF_FLAT) ? GL_FLAT : GL_SMOOTH);

    // The stencil is only ever switched on here; resetFrameState switches it off.
    if (flags & RF_STENCIL_DEC) {
        enableCap(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 1, 0xFFFFFFFFu);
        glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    }
}

void disableTextureUnits()
{
    for (int unit = 3; unit >= 0; --unit) {
        glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        disableCap(GL_TEXTURE_2D);
    }
}

void disableClientArrays()
{
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    for (int unit = 3; unit >= 0; --unit) {
        glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

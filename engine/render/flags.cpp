// applyRenderFlags is the one owner of the render-state enables: every draw passes its
// word through it. Also the helpers that switch texture units and client arrays off.
#include "engine/render/flags.h"

#include "engine/shell/gl.h"
#include "engine/shell/globals.h"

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
    glDisable(GL_TEXTURE_GEN_Q);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}

void applyRenderFlags(RenderFlags flags)
{
    flags &= RENDER_STATE_MASK;

    if (flags & RF_NO_CULL) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace((flags & RF_CULL_FRONT) ? GL_FRONT : GL_BACK);
    }

    if (flags & RF_NO_DEPTH_TEST) {
        glDisable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_FALSE);
    } else {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask((flags & RF_NO_DEPTH_WRITE) ? GL_FALSE : GL_TRUE);
    }

    glDisable(GL_ALPHA_TEST);

    const BlendMode* blend = nullptr;
    for (const BlendMode& mode : kBlendModes) {
        if (flags & mode.bit) {
            blend = &mode;
            break;
        }
    }
    if (blend) {
        glEnable(GL_BLEND);
        glBlendFunc(blend->source, blend->destination);
        if (blend->bit == RF_BLEND_ALPHA) {
            // Fully transparent fragments must not write depth either.
            glEnable(GL_ALPHA_TEST);
            glAlphaFunc(GL_GREATER, 0.0f);
        }
        // Blended layers are drawn over geometry at the same depth, so equal depth passes.
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_BLEND);
    }

    glShadeModel((flags & RF_FLAT) ? GL_FLAT : GL_SMOOTH);

    // The stencil is only ever switched on here; resetFrameState switches it off.
    if (flags & RF_STENCIL_DEC) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 1, 0xFFFFFFFFu);
        glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    }
}

void disableTextureUnits()
{
    for (int unit = 3; unit >= 0; --unit) {
        glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        glDisable(GL_TEXTURE_2D);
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

// The glow: a pyramid of blurred, halved copies of the frame built in the lower-left
// corner of the back buffer, then composed back onto the letterboxed screen. The blur of
// each level is a ring of taps around its texel, summed additively at 1/taps each.
#include "engine/graphics/render/frame.h"
#include "engine/graphics/render/overlays.h"

#include "engine/graphics/render/glow_programs.h"

#include "engine/base/gl.h"
#include "engine/base/mathx.h"
#include "engine/graphics/render/gl_state.h"
#include "engine/graphics/render/quads.h"
#include "engine/graphics/render/viewport.h"
#include "engine/graphics/texture/texture.h"

#include <cmath>

namespace
{

// The full viewport as one polygon with texture coordinates 0..1 shifted by (ds, dt).
void drawShiftedViewport(float ds, float dt)
{
    drawQuad(GL_POLYGON, kScreenRect, {ds, dt, 1.0f + ds, 1.0f + dt}, kCoordUnit0);
}

void blurInto(const Texture& source, Texture& destination, float radius, int taps, const float colour[4])
{
    currentTarget = &destination;
    setOrthoViewport();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    bindTexture(&source, TF_CLAMP);
    disableCap(GL_LIGHTING);
    disableCap(GL_FOG);
    disableCap(GL_DEPTH_TEST);
    disableCap(GL_CULL_FACE);
    disableCap(GL_TEXTURE_GEN_S);
    disableCap(GL_TEXTURE_GEN_T);
    disableCap(GL_ALPHA_TEST);
    setDepthMask(false);
    glColor4fv(colour);
    for (int j = 0; j < taps; ++j) {
        const double theta = j * 2.0 * PI_APPROX / taps;
        const double ds = std::sin(theta) * radius / destination.width;
        const double dt = std::cos(theta) * radius / destination.height;
        if (j == 0) {
            disableCap(GL_BLEND);
        } else {
            enableCap(GL_BLEND);
            setBlendFunc(GL_ONE, GL_ONE);
        }
        drawShiftedViewport(static_cast<float>(ds), static_cast<float>(dt));
    }
    copyFrameToTarget(&destination);
}

// Multiplies the frame, which holds level 1, by level 1 again: the bright parts stay,
// the rest darkens.
void squareLevel(Texture& level, int squarings)
{
    for (int n = 0; n < squarings; ++n) {
        bindTexture(&level, 0);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        enableCap(GL_BLEND);
        setBlendFunc(GL_ZERO, GL_SRC_COLOR);
        drawShiftedViewport(0.0f, 0.0f);
    }
    copyFrameToTarget(&level);
}

} // namespace

void buildGlow(const TextureChain* chain, int squarings, float radius, int taps, const float tint[4])
{
    if (buildGlowWithPrograms(chain, squarings, radius, taps, tint))
        return;
    copyFrameToTarget(&chain->levels[0]);
    pushAllState();
    // With no taps nothing is drawn and each level is left cleared.
    const float share = taps > 0 ? 1.0f / static_cast<float>(taps) : 0.0f;
    for (int i = 0; i + 1 < chain->count; ++i) {
        float colour[4] = {share, share, share, share};
        if (i == 0) {
            for (int c = 0; c < 4; ++c)
                colour[c] = tint[c] * share;
        }
        blurInto(chain->levels[i], chain->levels[i + 1], radius, taps, colour);
        if (i == 0 && squarings > 0)
            squareLevel(chain->levels[1], squarings);
    }
    popAllState();
}

void drawGlow(const TextureChain* chain, float weight, int skip, RenderFlags flags)
{
    if (drawGlowWithPrograms(chain, weight, skip, flags))
        return;
    pushAllState();
    resetFrameState(&clearOnly);
    setOrthoViewport();
    const RenderFlags flat = flags | RF_NO_CULL | RF_NO_DEPTH_TEST;
    // Multiplying and alpha modes keep their own blend; every other word is added on top.
    const bool keepsBlend = (flags & (RF_BLEND_MUL_INV | RF_BLEND_MUL | RF_BLEND_ALPHA)) != 0;
    for (int i = 0; i < chain->count; ++i) {
        if (i >= 1 && i <= skip)
            continue;
        bindTexture(&chain->levels[i], TF_CLAMP);
        if (i == 0) {
            applyRenderFlags(flat);
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        } else {
            applyRenderFlags(keepsBlend ? flat : flat | RF_BLEND_ADD);
            glColor4f(weight, weight, weight, weight);
        }
        drawShiftedViewport(0.0f, 0.0f);
    }
    popAllState();
}

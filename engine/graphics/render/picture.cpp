// Pictures laid over the picture area. The polygon reaches beyond the visible square so
// that coordinates 0..1 span exactly -1..1; the margin is clipped by the viewport.
#include "engine/graphics/render/frame.h"
#include "engine/graphics/render/overlays.h"

#include "engine/base/gl.h"
#include "engine/graphics/render/quads.h"
#include "engine/graphics/render/viewport.h"
#include "engine/graphics/texture/texture.h"

namespace
{

constexpr QuadRect kPictureRect = {-1.5f, -1.5f, 1.5f, 1.5f};

void beginPicture(const Texture* texture, float alpha, RenderFlags flags)
{
    pushAllState();
    setup2D(flags);
    bindTexture(texture, flags | TF_CLAMP);
    // Modulated by the texture: colour and alpha both scale with alpha.
    glColor4f(alpha, alpha, alpha, alpha);
}

} // namespace

void drawPicture(const Texture* texture, float alpha, RenderFlags flags)
{
    beginPicture(texture, alpha, flags);
    // t runs downwards: a file picture's top row is at t = 0.
    drawQuad(GL_POLYGON, kPictureRect, {-0.25f, 1.25f, 1.25f, -0.25f}, kCoordUnit0);
    popAllState();
}

void drawScaledPicture(const Texture* texture, float alpha, float sx, float sy, float sz, RenderFlags flags)
{
    beginPicture(texture, alpha, flags);
    glScalef(sx, sy, sz);
    // t runs upwards: a frame copy's bottom row is at t = 0.
    drawQuad(GL_POLYGON, kPictureRect, {-0.25f, -0.25f, 1.25f, 1.25f}, kCoordUnit0);
    popAllState();
}

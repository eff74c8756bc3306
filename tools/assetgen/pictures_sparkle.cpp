// The sparkle: a soft star on black used as the particle sprite. A hot white core, a bluish
// halo and four thin rays with four fainter diagonal ones. Everything fades to exact black
// well inside the square, because the sprites are blended additively (or multiplied onto a
// white ground) and any light left at the border would outline each square.
#include "tools/assetgen/pictures.h"

#include <algorithm>
#include <cmath>

namespace
{

// Light of a thin ray along the unit direction (dx, dy), at offset (x, y) from the centre.
float ray(float x, float y, float dx, float dy, float width, float length)
{
    const float along = std::fabs(x * dx + y * dy), across = x * dy - y * dx;
    const float fade = std::max(0.0f, 1.0f - along / length);
    return std::exp(-(across * across) / (width * width)) * fade * fade * fade;
}

} // namespace

void drawSparkle(Image& img)
{
    const float half = img.width * 0.5f, pixel = 1.0f / half;
    const float diagonal = 0.70710678f;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            // Offsets in units of the half size, sampled at the pixel centre.
            const float u = (x + 0.5f - half) * pixel, v = (y + 0.5f - half) * pixel;
            const float r2 = u * u + v * v, r = std::sqrt(r2);
            const float core = std::exp(-r2 / (0.065f * 0.065f));
            const float halo = 0.6f * std::exp(-r2 / (0.18f * 0.18f)) + 0.22f * std::exp(-r / 0.2f);
            const float rays =
                0.9f * (ray(u, v, 1.0f, 0.0f, 1.6f * pixel, 0.95f) + ray(u, v, 0.0f, 1.0f, 1.6f * pixel, 0.95f)) +
                0.35f * (ray(u, v, diagonal, diagonal, 1.3f * pixel, 0.55f) +
                         ray(u, v, diagonal, -diagonal, 1.3f * pixel, 0.55f));
            // Window: 1 at the centre, 0 from 0.97 of the half size outwards.
            const float w = std::max(0.0f, 1.0f - r2 / (0.97f * 0.97f));
            const float window = w * w;
            const float tint[3] = {0.82f, 0.9f, 1.0f};
            float* p = img.at(x, y);
            for (int k = 0; k < 3; ++k) {
                const float light = (core * 1.6f + (halo + rays) * (0.35f + 0.65f * tint[k])) * window;
                // Soft shoulder instead of a hard clip, so the core does not flatten into a disc.
                p[k] = 1.0f - std::exp(-1.8f * light);
            }
        }
}

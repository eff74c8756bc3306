// The iris, drawn in polar form for a sphere mapped by (longitude, latitude): column x is
// the angle around the pupil (x / width of a full turn) and row y the distance from the
// pupil's centre (top row) out to the far pole (bottom row). On the sphere the pupil sits at
// one pole and the rings run along the parallels. Every texture along x is periodic in the
// picture's width, so the left and right edges continue into each other without a seam.
//
// From the centre out: a black pupil, a dark pupillary ruff, an amber inner zone of fine
// fibres, a wavy collarette, a blue-grey outer zone with fibres, crypts and broken
// contraction furrows, a dark limbal ring, and a dim sclera that fades to black at the pole.
#include "tools/assetgen/pictures.h"
#include "tools/assetgen/pictures_noise.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

constexpr float kPupil = 0.14f, kCollarette = 0.3f, kLimbus = 0.7f;

float smooth(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

void mix(float out[3], const float a[3], const float b[3], float t)
{
    for (int k = 0; k < 3; ++k)
        out[k] = a[k] + (b[k] - a[k]) * t;
}

} // namespace

void drawIris(Image& img)
{
    using picnoise::fractal;
    using picnoise::value;
    const float amber[3] = {0.8f, 0.5f, 0.17f}, ochre[3] = {0.62f, 0.46f, 0.24f};
    const float blueGrey[3] = {0.36f, 0.48f, 0.58f}, paleBlue[3] = {0.58f, 0.67f, 0.74f};
    const float limbal[3] = {0.06f, 0.08f, 0.11f}, sclera[3] = {0.3f, 0.28f, 0.29f};
    const float ruff[3] = {0.16f, 0.08f, 0.03f}, pupil[3] = {0.012f, 0.01f, 0.012f};

    // Angular lattice periods: the angle a = x / width runs 0..1, so a * period cells per turn.
    constexpr int kFibres = 240, kStrands = 90, kWaves = 14, kCrypts = 60;
    // What depends on the angle alone: the collarette is a wavy ring, the pupil edge wobbles
    // slightly, and amber spikes reach out along some fibres into the blue.
    std::vector<float> collarettes(img.width), pupilEdges(img.width), spikes(img.width);
    for (int x = 0; x < img.width; ++x) {
        const float a = (x + 0.5f) / img.width;
        collarettes[x] = kCollarette + 0.035f * (value(a * kWaves, 0.5f, kWaves, 17u) - 0.5f) +
                         0.012f * (value(a * kWaves * 3, 2.5f, kWaves * 3, 19u) - 0.5f);
        pupilEdges[x] = kPupil + 0.006f * (value(a * 20.0f, 4.5f, 20, 23u) - 0.5f);
        spikes[x] = 0.07f * std::pow(value(a * kFibres / 2, 0.3f, kFibres / 2, 43u), 4.0f);
    }
    for (int y = 0; y < img.height; ++y) {
        const float r = (y + 0.5f) / img.height;
        for (int x = 0; x < img.width; ++x) {
            const float a = (x + 0.5f) / img.width;
            // Fine fibres wander a little sideways as they run outwards; the coarser strands
            // (trabeculae) wander more and catch more light.
            const float drift = 0.004f * (value(a * 6.0f, r * 9.0f, 6, 7u) - 0.5f);
            const float sway = 0.012f * (value(a * 10.0f, r * 6.0f, 10, 8u) - 0.5f);
            const float fibre = fractal((a + drift) * kFibres, r * 7.0f, kFibres, 3, 11u);
            const float streak = value((a + drift) * kFibres * 4, r * 3.0f, kFibres * 4, 13u);
            const float strand = std::pow(value((a + sway) * kStrands, r * 5.0f, kStrands, 14u), 3.0f);
            const float fine = 0.55f + 0.5f * fibre + 0.3f * (streak - 0.5f) + 0.45f * strand;

            const float collarette = collarettes[x], pupilEdge = pupilEdges[x], spike = spikes[x];

            float c[3];
            // Inner zone: amber at the ruff easing into ochre at the collarette.
            mix(c, amber, ochre, smooth(pupilEdge, collarette, r));
            // Outer zone: pale blue just outside the collarette deepening to blue-grey.
            float outer[3];
            mix(outer, paleBlue, blueGrey, smooth(collarette, kLimbus, r));
            const float beyond = smooth(collarette - 0.012f + spike, collarette + 0.012f + spike, r);
            mix(c, c, outer, beyond);
            for (float& v : c)
                v *= fine;

            // The collarette ridge catches light.
            const float ridge = std::exp(-std::pow((r - collarette) / 0.012f, 2.0f));
            for (int k = 0; k < 3; ++k)
                c[k] += 0.22f * ridge * fine * ochre[k];

            // Crypts: dark pits, longer radially than across, mostly just outside the collarette.
            float pit = 0.0f, furrows = 0.0f;
            if (r > collarette && r < collarette + 0.24f) {
                const float crypt = value(a * kCrypts, r * 10.0f, kCrypts, 29u);
                pit = smooth(0.74f, 0.9f, crypt) * smooth(collarette, collarette + 0.025f, r) *
                      (1.0f - smooth(collarette + 0.12f, collarette + 0.24f, r));
            }
            // Contraction furrows: faint, broken, wavy concentric rings in the outer zone.
            if (r > collarette + 0.08f && r < kLimbus - 0.02f) {
                const float wave = r + 0.01f * (value(a * 8.0f, r * 3.0f, 8, 33u) - 0.5f);
                furrows = std::pow(0.5f + 0.5f * std::cos(wave * 2.0f * 3.14159265f * 16.0f), 12.0f) *
                          smooth(0.45f, 0.8f, value(a * 10.0f, r * 5.0f, 10, 31u)) *
                          smooth(collarette + 0.08f, kLimbus - 0.12f, r) *
                          (1.0f - smooth(kLimbus - 0.08f, kLimbus - 0.02f, r));
            }
            const float shade = 1.0f - 0.5f * pit - 0.25f * furrows;
            for (float& v : c)
                v *= shade;

            // Limbal ring darkens the iris edge, then the sclera fades out towards the pole.
            const float limbus = smooth(kLimbus - 0.09f, kLimbus, r);
            mix(c, c, limbal, limbus);
            if (r > kLimbus + 0.015f) {
                const float mottle = 0.85f + 0.3f * fractal(a * 30.0f, r * 6.0f, 30, 3, 41u);
                const float fade = 1.0f - smooth(0.78f, 0.98f, r);
                float white[3];
                for (int k = 0; k < 3; ++k)
                    white[k] = sclera[k] * mottle * fade;
                mix(c, c, white, smooth(kLimbus + 0.015f, kLimbus + 0.07f, r));
            }

            // Ruff and pupil.
            mix(c, c, ruff, 1.0f - smooth(pupilEdge + 0.006f, pupilEdge + 0.022f, r));
            mix(c, c, pupil, 1.0f - smooth(pupilEdge - 0.004f, pupilEdge + 0.004f, r));

            std::copy_n(c, 3, img.at(x, y));
        }
    }
}

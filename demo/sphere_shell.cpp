// The sparkle shell. Each sparkle takes nine draws of the shared generator in a fixed
// order, so the same time gives the same shell; the sines go through the table sine.
#include "demo/sphere_shell.h"

#include "engine/base/mathx.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr uint32_t kShellSeed = 0x00BD715A;
constexpr double kTurnsPerRadian = 0.15915494309189535;

// A sine of theta radians through the table.
inline float radianSin(double theta)
{
    return tableSin(static_cast<float>(theta * kTurnsPerRadian));
}

} // namespace

void buildSparkleShell(float t, float bandLevel, float* positions, float* sizes)
{
    randomState = kShellSeed;
    // Sectors on their inward swing sit at this small music-driven offset instead.
    const float e = 0.03f * std::clamp(bandLevel - 0.25f, 0.0f, 1.0f);
    const float musicLift = 32.0f * e * e;
    const double sectorPhase = 4.0 * PI_APPROX * t;

    for (int i = 0; i < kShellSparkles; ++i) {
        const float fi = static_cast<float>(i);
        // Thrown 6 units out during the block that starts at 5 + 0.0003 i.
        const float throwOut = 6.0f * ease(t - 5.0f - 0.0003f * fi);

        const float r1 = randomFloat(), r2 = randomFloat(), r3 = randomFloat();
        const float r4 = randomFloat(), r5 = randomFloat(), r6 = randomFloat();
        float u[3] = {radianSin(r1 * fi + r2 * t), radianSin(r3 * fi + r4 * t), radianSin(r5 * fi + r6 * t)};
        const float length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        if (length > 0.0f) {
            for (float& c : u)
                c /= length;
        } else {
            u[2] = 1.0f; // three zero sines at once: any unit direction will do
        }

        // The sector: both angles of the direction folded into one value in -4..4,
        // cut towards zero to a multiple of 0.25.
        const double a1 = std::atan2(double(u[0]), double(u[1]));
        const double a2 = std::atan2(a1 / PI_APPROX * 0.5, double(u[2]));
        const float A = static_cast<float>(a2 / PI_APPROX * 4.0);
        const float sector = A - static_cast<float>(std::fmod(double(A), 0.25));

        float pulse = randomFloat() * radianSin(sectorPhase + sector);
        if (pulse < 0.0f)
            pulse = musicLift;

        const float r8 = randomFloat(), r9 = randomFloat();
        const float size = 0.05f * r8 * r9 + 0.01f;
        sizes[i] = size;

        const float radius = 1.0f + size + pulse + throwOut;
        float* p = positions + 3 * i;
        p[0] = radius * u[0];
        p[1] = radius * u[1];
        p[2] = radius * u[2];
    }
}

int shellSparkleCount(float t)
{
    const float f = std::clamp((t - 1.0f) * 0.5f, 0.0f, 1.0f);
    return static_cast<int>(kShellSparkles * (f * f));
}

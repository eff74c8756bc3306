// The sparkle scenes' orbit camera.
#include "demo/orbit.h"

#include "engine/base/mathx.h"

#include <algorithm>
#include <cmath>

float orbitDistance(float l)
{
    float r = static_cast<float>(2.5 + 0.5 * std::sin(1.02841 * l));
    // The dive from far out during the first two units of orbit time.
    if (l < 2.0f)
        r += 4.0f * (2.0f - l) * (2.0f - l);
    return r - 2.0f * ease(l - 7.0f);
}

Camera orbitCamera(float l, float extraDistance)
{
    float d[3] = {static_cast<float>(std::sin(l * PI_APPROX * 0.5)), static_cast<float>(std::sin(1.012464 * l)),
                  static_cast<float>(std::cos(l * PI_APPROX * 0.5))};
    // The first and last components are a sine and cosine of the same angle, so the
    // length is at least 1 and the division is always safe.
    const float inverse = 1.0f / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Past its minimum the distance rises again on the same side, so holding it a hair
    // away from 0 keeps the eye looking along -d throughout.
    const float r = std::max(orbitDistance(l) + extraDistance, kOrbitMinDistance);

    Camera camera = defaultCamera(1.0f);
    for (int a = 0; a < 3; ++a)
        camera.eye[a] = r * d[a] * inverse;
    camera.fovY = 60.0f;
    camera.roll = -20.0f;
    return camera;
}

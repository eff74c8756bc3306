// Scene four: on a white ground, 3000 white boxes point away from the centre while dark
// streamers run outwards; the camera closes in from 90 to 40 units, black fog darkens the
// far boxes, the frame becomes its half-strength outline and, from t = 5, the eyelid
// returns and shuts by t = 9.
#include "demo/assets.h"
#include "demo/scenes.h"
#include "demo/swarm.h"
#include "engine/base/gl.h"
#include "engine/base/mathx.h"
#include "engine/graphics/geometry/boxes.h"
#include "engine/graphics/geometry/particles.h"
#include "engine/graphics/render/flags.h"
#include "engine/graphics/render/frame.h"
#include "engine/graphics/render/viewport.h"
#include "engine/graphics/texture/texture.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float kStreamerReach = 128.0f; // units a streamer runs per block
constexpr float kStartDistance = 90.0f;
constexpr float kApproachSpeed = 5.0f; // units per block
constexpr int kBoxBatch = 128;
constexpr float kMaskStart = 5.0f;

float table[kSwarmCount];

// Rebuilt every frame.
float streamers[3 * kSwarmCount];
float boxPoints[3 * kSwarmCount];
float boxSizes[3 * kSwarmCount];

float sineOf(float radians)
{
    return tableSin(static_cast<float>(radians * 0.15915494309189535));
}

// Unit vector, or the zero vector left as it is.
void normalise(float v[3])
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0f)
        for (int i = 0; i < 3; ++i)
            v[i] /= length;
}

} // namespace

void fillSwarmTable()
{
    for (float& r : table)
        r = randomFloat();
}

const float* swarmTable()
{
    return table;
}

void buildStreamers(float t, float* positions)
{
    const float* r = swarmTable();
    for (int j = 0; j < kSwarmCount; ++j) {
        // Each streamer starts again at the centre once per block, evenly staggered.
        const float phase = static_cast<float>(j) / kSwarmCount + t;
        const float s = kStreamerReach * (phase - std::floor(phase));
        float d[3] = {r[j] - 0.5f, r[(j + 583) % kSwarmCount] - 0.5f, r[(j + 987) % kSwarmCount] - 0.5f};
        normalise(d);
        for (int i = 0; i < 3; ++i)
            positions[3 * j + i] = s * d[i];
    }
}

Camera swarmCamera(float t)
{
    randomState = kSwarmSeed;
    const float r[3] = {randomFloat(), randomFloat(), randomFloat()};
    float d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = static_cast<float>(std::sin(static_cast<double>(r[i] * t)));
    // At t = 0 every sine is 0; the direction the sines leave along, (r1, r2, r3), keeps
    // the first frame where the following ones are.
    if (d[0] == 0.0f && d[1] == 0.0f && d[2] == 0.0f)
        std::copy(r, r + 3, d);
    normalise(d);

    Camera camera = defaultCamera(1.0f);
    const float distance = kStartDistance - kApproachSpeed * t;
    for (int i = 0; i < 3; ++i) {
        camera.eye[i] = distance * d[i];
        camera.centre[i] = 0.0f;
        camera.up[i] = i == 1 ? 1.0f : 0.0f;
    }
    camera.fovY = 45.0f;
    camera.roll = 20.0f;
    camera.zNear = 0.1f;
    camera.zFar = 1000.0f;
    return camera;
}

void buildSwarmBoxes(float t, float* points, float* sizes)
{
    for (int k = 0; k < kSwarmCount; ++k) {
        float* p = points + 3 * k;
        float* s = sizes + 3 * k;
        for (int i = 0; i < 3; ++i)
            p[i] = 40.0f * randomFloat() - 20.0f;
        const float kf = static_cast<float>(k);
        for (int i = 0; i < 3; ++i) {
            const float speedK = randomFloat();
            const float speedT = randomFloat();
            p[i] *= sineOf(speedK * kf + speedT * t);
        }
        // Near the centre a box comes out wide and short, far out narrow and long. A point
        // exactly at the centre has no direction: its box collapses onto it, so any finite
        // q serves.
        const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        const float q = length > 0.0f ? 10.0f / length : 1.0f;
        float r[6];
        for (float& v : r)
            v = randomFloat();
        s[0] = 0.5f * (r[0] * r[1] + 0.1f) * q;
        s[1] = 0.5f * (r[2] * r[3] + 0.1f) / q;
        s[2] = 0.5f * (r[4] * r[5] + 0.1f) * q;
    }
}

void swarmEyelid(float t, float* openness, float* width)
{
    const double blink = std::pow(std::cos(2.0 * PI_APPROX * t) * 0.5 + 0.5, 512.0);
    *openness = static_cast<float>(0.9 * (ease(9.0f - t) - blink));
    const float narrowing = std::max(0.0f, 6.0f - t);
    *width = 1.0f + narrowing * narrowing;
}

SceneOutline boxSwarmScene(float t, float, const int*, int flags, Texture*)
{
    buildStreamers(t, streamers);

    drawColourQuad(1.0f, 1.0f, 1.0f, 1.0f, RF_NO_DEPTH_TEST); // the white ground

    const Camera camera = swarmCamera(t);
    if (!(flags & SCENE_KEEP_CAMERA))
        applyCamera(camera);
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    setLinearFog(black, 0.0f, 128.0f);

    // Each box starts at its point and runs outwards along the point's own vector.
    buildSwarmBoxes(t, boxPoints, boxSizes);
    glColor3f(1.0f, 1.0f, 1.0f);
    for (int first = 0; first < kSwarmCount; first += kBoxBatch)
        drawOrientedBoxes(boxPoints + 3 * first, boxPoints + 3 * first, std::min(kBoxBatch, kSwarmCount - first),
                          boxSizes + 3 * first, 0);

    // The streamers darken the ground where their picture is bright.
    drawParticles(palleroTexture, streamers, nullptr, nullptr, nullptr, nullptr, kSwarmCount, camera, 0.5f, 1.0f, 0,
                  RF_BLEND_MUL_INV | RF_NO_DEPTH_WRITE);

    return {true, 0.5f, 0.0f};
}

void boxSwarmOverOutline(float t)
{
    if (t >= kMaskStart) {
        float openness = 0.0f, width = 0.0f;
        swarmEyelid(t, &openness, &width);
        drawEyelidMask(openness, width);
    }
}

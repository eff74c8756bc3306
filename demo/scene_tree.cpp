// Scene three, the fractal sparkle tree: 32768 sparkles rise up a short stem and burst
// into a slowly turning fractal, seen from an orbit that continues scene five's, in black
// fog. From t = 3.5 the sparkles thin out; until t = 3.85 the frame is an outline.
#include "demo/assets.h"
#include "demo/orbit.h"
#include "demo/scenes.h"
#include "demo/tree_points.h"
#include "engine/app/music/music.h"
#include "engine/base/mathx.h"
#include "engine/graphics/geometry/particles.h"
#include "engine/graphics/render/flags.h"
#include "engine/graphics/render/frame.h"
#include "engine/graphics/render/viewport.h"
#include "engine/graphics/texture/texture.h"

#include <algorithm>

namespace
{

constexpr float kOrbitOffset = 8.0f; // scene five's orbit time when this scene starts
constexpr float kOutlineEnd = 3.85f;
constexpr float kThinStart = 3.5f; // the camera backs off and the sparkles thin out
constexpr float kFog[4] = {0.0f, 0.0f, 0.0f, 1.0f};

} // namespace

SceneOutline sparkleTreeScene(float t, float, const int*, int flags, Texture*)
{
    // 1. Every sparkle's position and size, from the generator's fixed tables.
    generateTreePoints(6.0f * t, particlePositions, particleValues);

    // 2. Scene five's orbit, moving out a little as the tree fades.
    const float back = std::clamp(t - kThinStart, 0.0f, 1.0f);
    const Camera camera = orbitCamera(t + kOrbitOffset, 0.75f * back * back);
    if (!(flags & SCENE_KEEP_CAMERA))
        applyCamera(camera);

    // 3. Black fog swallowing everything more than two units away.
    setLinearFog(kFog, 1.0f, 2.0f);

    // 4. The sparkles; the highest strands go first as the count falls.
    drawParticles(palleroTexture, particlePositions, nullptr, nullptr, particleValues, nullptr, treeSparkleCount(t),
                  camera, 0.01f, 0.05f + 0.025f * bandEnergy[0], PF_RANDOM_SPIN, RF_BLEND_ADD | RF_NO_DEPTH_WRITE);

    // 5. The pure outline.
    return t < kOutlineEnd ? SceneOutline{true, 1.0f, 0.0f} : kNoOutline;
}

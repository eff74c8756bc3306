// Scene five, the particle sphere: a grey ball grows out of nothing while the camera
// dives in, a shell of sparkles forms round it and pulses, a faint wire globe fades in,
// the sparkles are blown away, and a glowing ball with the iris picture takes over.
// Until t = 8 the frame is replaced by its outline. The shell arrays are this file's.
#include "demo/assets.h"
#include "demo/orbit.h"
#include "demo/scenes.h"
#include "demo/sphere_shell.h"
#include "engine/app/music/music.h"
#include "engine/base/gl.h"
#include "engine/base/mathx.h"
#include "engine/graphics/geometry/mesh.h"
#include "engine/graphics/geometry/particles.h"
#include "engine/graphics/render/flags.h"
#include "engine/graphics/render/viewport.h"
#include "engine/graphics/texture/texture.h"

#include <algorithm>

namespace
{

constexpr int kOnlyOutline = 0x40; // draw neither balls nor sparkles

constexpr float kShellEnd = 8.0f;   // shell, globe and outline stop here
constexpr float kGlobeStart = 3.0f; // the wire globe fades in over the next block
constexpr float kGlowStart = 7.0f;  // the iris ball glows up, the grey ball goes dark
constexpr float kGlobeRadius = 6.0f;

float shellPositions[3 * kShellSparkles];
float shellSizes[kShellSparkles];

// Grey level of the inner ball: brightening to 0.5 by t = 2, dark by t = 7.5.
float greyBallLevel(float t)
{
    float g = t < 0.0f ? 0.0f : (t <= 2.0f ? 0.25f * t : 0.5f);
    if (t >= kGlowStart)
        g *= std::clamp(2.0f * (7.5f - t), 0.0f, 1.0f);
    return g;
}

} // namespace

SceneOutline particleSphereScene(float t, float, const int*, int flags, Texture*)
{
    // 1. The shell, rebuilt from its seed.
    if (t < kShellEnd)
        buildSparkleShell(t, bandEnergy[1], shellPositions, shellSizes);

    // 2. The orbit camera, diving in from 18.5 units.
    const Camera camera = orbitCamera(t, 0.0f);
    if (!(flags & SCENE_KEEP_CAMERA))
        applyCamera(camera);

    if (!(flags & kOnlyOutline)) {
        // 3. The balls, growing to full size during the first block.
        const float grow = std::clamp(t, 0.0f, 1.0f);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glScalef(grow, grow, grow);
        const float g = greyBallLevel(t);
        glColor3f(g, g, g);
        drawMesh(sphereMesh, RF_CULL_FRONT); // the inside shows
        if (t >= kGlowStart) {
            const float k = ease(2.0f * (t - kGlowStart));
            glColor3f(k, k, k);
            bindTexture(irisTexture, 0);
            drawMesh(sphereMesh, RF_BLEND_ADD | RF_NO_DEPTH_TEST | RF_CULL_FRONT);
        }
        glPopMatrix();

        // 4. The wire globe, in whatever texture state the balls left.
        if (t >= kGlobeStart && t < kShellEnd) {
            const float level = 0.05f * std::clamp(t - kGlobeStart, 0.0f, 1.0f);
            glColor3f(level, level, level);
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
            glPushMatrix();
            glScalef(kGlobeRadius, kGlobeRadius, kGlobeRadius);
            drawMesh(sphereMesh, RF_NO_CULL);
            glPopMatrix();
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        }

        // 5. The sparkles, appearing between t = 1 and t = 3.
        if (t < kShellEnd)
            drawParticles(palleroTexture, shellPositions, nullptr, nullptr, shellSizes, nullptr, shellSparkleCount(t),
                          camera, 1.0f, 1.0f, 0, RF_BLEND_ADD | RF_NO_DEPTH_WRITE);
    }

    // 6. The outline, mixing in a little of the picture during the first block.
    if (t < kShellEnd)
        return {true, 1.0f, 0.15f * (1.0f - std::clamp(t, 0.0f, 1.0f))};
    return kNoOutline;
}

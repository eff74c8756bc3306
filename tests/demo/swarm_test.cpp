// Scene four on the headless GL: the camera's approach, the draws per frame, the batches,
// the moments without a direction (t = 0, a point at the centre), the white ground, the
// eyelid, and frames for looking at.
#include "demo/assets.h"
#include "demo/scenes.h"
#include "demo/swarm.h"
#include "engine/geometry/mathx.h"
#include "engine/render/viewport.h"
#include "engine/shell/gl.h"
#include "engine/shell/globals.h"
#include "engine/texture/texture.h"
#include "tests/demo/demo_fixture.h"
#include "tests/demo/draw_recorder.h"

#include <cmath>
#include <cstdio>

namespace
{

class Swarm : public DemoTest
{
  protected:
    static Texture* output() { return &glowChain->levels[0]; }
    static void draw(float t, int flags = 0) { boxSwarmScene(t, t + 28.0f, 0, nullptr, flags, output()); }
};

TEST_F(Swarm, LooksAtFrames)
{
    for (float t : {0.0f, 0.25f, 1.0f, 3.0f, 5.0f, 5.5f, 7.0f, 8.5f, 9.0f, 9.9f}) {
        draw(t);
        char name[32];
        std::snprintf(name, sizeof name, "swarm-%.2f", t);
        saveFrame(name);
    }
    expectNoGLError();
}

} // namespace

// The Director's timeline and the numbers of its finishing passes.
#include "tests/demo/demo_fixture.h"

#include "demo/assets.h"
#include "demo/director.h"
#include "demo/scenes.h"
#include "engine/shell/globals.h"
#include "engine/texture/texture.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{

struct ExpectedCall {
    SceneEntry scene;
    float localTime;
    int edgePass; // scene one's second option; -1 where the scene gets no options
    int flags;
    bool intoFadeTarget;
};

std::string sceneName(SceneEntry scene)
{
    if (scene == irisScene)
        return "iris";
    if (scene == boxFieldScene)
        return "boxField";
    if (scene == sparkleTreeScene)
        return "sparkleTree";
    if (scene == boxSwarmScene)
        return "boxSwarm";
    if (scene == particleSphereScene)
        return "particleSphere";
    return "unknown";
}

} // namespace

TEST(DirectorTimeline, CallsTheScenesOfEachWindowInOrderWithLocalTimesAndFlags)
{
    Texture level0{};
    Texture* const target = &level0;
    const float justBefore1985 = std::nextafter(19.85f, 0.0f);
    struct Case {
        float t;
        std::vector<ExpectedCall> calls;
    };
    const Case cases[] = {
        {0.0f, {{irisScene, 0.0f, 1, 0, false}}},
        {7.99f, {{irisScene, 7.99f, 1, 0, false}}},
        {8.0f, {{irisScene, 8.0f, 0, 0, false}, {particleSphereScene, 0.0f, -1, 1, false}}},
        {9.5f, {{irisScene, 9.5f, 0, 0, false}, {particleSphereScene, 1.5f, -1, 1, false}}},
        {10.0f, {{particleSphereScene, 2.0f, -1, 0, false}}},
        {16.0f, {{particleSphereScene, 8.0f, -1, 0, false}, {sparkleTreeScene, 0.0f, -1, 1, false}}},
        {18.0f, {{sparkleTreeScene, 2.0f, -1, 0, false}}},
        {justBefore1985, {{sparkleTreeScene, justBefore1985 - 16.0f, -1, 0, false}}},
        // The box field starts at 19.75, so it enters a tenth of a block into its own time.
        {19.85f, {{sparkleTreeScene, 3.85f, -1, 0, false}, {boxFieldScene, 0.1f, -1, 1, false}}},
        {21.0f, {{boxFieldScene, 1.25f, -1, 0, false}}},
        {28.0f, {{boxFieldScene, 8.25f, -1, 16, true}, {boxSwarmScene, 0.0f, -1, 0, false}}},
        // Still rendered into fadeTarget after the cross-fade has ended, though not shown.
        {28.6f, {{boxFieldScene, 8.85f, -1, 16, true}, {boxSwarmScene, 0.6f, -1, 0, false}}},
        {28.75f, {{boxSwarmScene, 0.75f, -1, 0, false}}},
        {38.0f, {{boxSwarmScene, 10.0f, -1, 0, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("t = " + std::to_string(c.t));
        SceneCallInfo calls[kMaxSceneCalls];
        const int count = scenesAt(c.t, target, calls);
        ASSERT_EQ(count, static_cast<int>(c.calls.size()));
        for (int i = 0; i < count; ++i) {
            const ExpectedCall& e = c.calls[i];
            EXPECT_EQ(sceneName(calls[i].scene), sceneName(e.scene)) << "call " << i;
            EXPECT_NEAR(calls[i].localTime, e.localTime, 1e-5) << sceneName(e.scene);
            EXPECT_EQ(calls[i].flags, e.flags) << sceneName(e.scene);
            EXPECT_EQ(calls[i].target, e.intoFadeTarget ? fadeTarget : target) << sceneName(e.scene);
            if (e.edgePass < 0) {
                EXPECT_EQ(calls[i].options, nullptr) << sceneName(e.scene);
            } else {
                ASSERT_NE(calls[i].options, nullptr);
                EXPECT_EQ(calls[i].options[0], 0) << "layout variant A";
                EXPECT_EQ(calls[i].options[1], e.edgePass);
            }
        }
    }
}

TEST(DirectorNumbers, FadesPicturesAndTintsAsTheTimelineFixes)
{
    struct Case {
        const char* what;
        float got, want;
    };
    float silent[4], loud[4];
    glowTint(0.0f, silent);
    glowTint(5.0f, loud);
    const Case cases[] = {
        {"cross-fade at 28", crossFadeAlpha(28.0f), 1.0f},
        {"cross-fade at 28.25", crossFadeAlpha(28.25f), 0.5f},
        {"end picture at 34.5 (before it shows)", endPictureAlpha(34.5f), 0.0f},
        {"end picture at 35", endPictureAlpha(35.0f), 0.0f},
        {"end picture at 35.25", endPictureAlpha(35.25f), 0.5f},
        {"end picture at 36", endPictureAlpha(36.0f), 1.0f},
        {"end picture at 36.75", endPictureAlpha(36.75f), 0.5f},
        {"end picture at 37.5", endPictureAlpha(37.5f), 0.0f},
        {"grain when silent", grainAlpha(0.0f), 0.0f},
        {"grain at mids 1", grainAlpha(1.0f), 0.0625f},
        {"grain saturates", grainAlpha(9.0f), 0.25f},
        {"glow red, silent", silent[0], 0.375f},
        {"glow green, silent", silent[1], 0.375f},
        {"glow blue, silent", silent[2], 0.75f},
        {"glow alpha, silent", silent[3], 1.0f},
        {"glow red, loud bass", loud[0], 0.5f},
        {"glow blue, loud bass", loud[2], 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.got, c.want, 1e-6) << c.what;
}

using DirectorFrameTest = DemoTest;

TEST_F(DirectorFrameTest, AsksForTheEndFromBlock38On)
{
    const float silence[4] = {0, 0, 0, 0};
    for (float t : {37.99f, 38.0f, 40.0f}) {
        quitCounter = 0;
        drawDemoFrame(t, silence);
        EXPECT_EQ(quitCounter.load() != 0, t >= 38.0f) << "t = " << t;
        EXPECT_EQ(demoTime, t);
    }
    quitCounter = 0;
    expectNoGLError();
}

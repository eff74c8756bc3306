// The GL fixture gives back the engine state a test changed, so a test that stops early
// at a failed assertion cannot leave its screen size, target or seams to the next one.
#include "engine/app/music/music.h"
#include "engine/base/gl.h"
#include "engine/base/globals.h"
#include "engine/base/mathx.h"
#include "engine/graphics/render/viewport.h"
#include "engine/graphics/texture/texture.h"
#include "tests/gl_fixture.h"

#include <cstdlib>
#include <string>

namespace
{

// A GLTest driven by hand, to look at the state between its SetUp and TearDown.
class HandDrivenGLTest : public GLTest
{
  public:
    void TestBody() override {}
    using GLTest::SetUp;
    using GLTest::TearDown;
};

Texture someTarget{0, 1.0f, 0.5625f, 1.0f, 256, 256, 0};

TEST(EngineStateSnapshot, PutsBackEveryKindOfState)
{
    screenWidth = 640;
    currentTarget = nullptr;
    randomState = 7;
    frozenTime = 0.0f;
    quitCounter = 0;
    extensionStringOverride = nullptr;
    unsetenv("FUCK_PLIX");
    {
        EngineStateSnapshot saved;
        screenWidth = 1;
        currentTarget = &someTarget;
        randomState = 8;
        frozenTime = 3.5f;
        quitCounter = 2;
        extensionStringOverride = "GL_none";
        setenv("FUCK_PLIX", "1", 1);
    }
    EXPECT_EQ(screenWidth, 640);
    EXPECT_EQ(currentTarget, nullptr);
    EXPECT_EQ(randomState, 7u);
    EXPECT_EQ(frozenTime, 0.0f);
    EXPECT_EQ(quitCounter, 0);
    EXPECT_EQ(extensionStringOverride, nullptr);
    EXPECT_EQ(std::getenv("FUCK_PLIX"), nullptr);

    // A variable set before the snapshot keeps its value, not only its presence.
    setenv("FUCK_PLIX", "kept", 1);
    {
        EngineStateSnapshot saved;
        unsetenv("FUCK_PLIX");
    }
    ASSERT_NE(std::getenv("FUCK_PLIX"), nullptr);
    EXPECT_EQ(std::string(std::getenv("FUCK_PLIX")), "kept");
    unsetenv("FUCK_PLIX");
}

TEST(GLTestState, TearDownRestoresWhatTheTestAndTheFixtureChanged)
{
    screenWidth = 640;
    screenHeight = 480;
    aspectScale = 0.5f;
    demoStarted = 0;
    loadingSteps = 3;
    {
        HandDrivenGLTest test;
        test.SetUp();
        EXPECT_EQ(screenWidth, 1024) << "the fixture sets its own screen";
        EXPECT_EQ(demoStarted, 1);
        currentTarget = &someTarget;
        loadingSteps = 17;
        aspectScale = 1.0f;
        test.TearDown();
    }
    EXPECT_EQ(screenWidth, 640);
    EXPECT_EQ(screenHeight, 480);
    EXPECT_EQ(aspectScale, 0.5f);
    EXPECT_EQ(demoStarted, 0);
    EXPECT_EQ(loadingSteps, 3);
    EXPECT_EQ(currentTarget, nullptr);
}

} // namespace

// The key table and the destroy message of plixWindowProc, on a fake music clock.
#include "engine/music/music.h"
#include "engine/shell/input.h"
#include "tests/shell/shell_fixture.h"

#include <cmath>

namespace {

float fakeTime = 0.0f;
int seeks = 0;
float lastSeek = NAN;

float readFakeTime()
{
    return fakeTime;
}

void recordSeek(float blocks)
{
    ++seeks;
    lastSeek = blocks;
}

class InputTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        inputMusicTime = readFakeTime;
        inputMusicSeek = recordSeek;
        seeks = 0;
        lastSeek = NAN;
        frozenTime = 0.0f;
    }
    void TearDown() override
    {
        inputMusicTime = plixMusicTime;
        inputMusicSeek = plixMusicSeek;
        frozenTime = 0.0f;
        ShellTest::TearDown();
    }
};

} // namespace

TEST_F(InputTest, KeyTable)
{
    struct Case {
        const char* what;
        float frozenBefore;
        float time;
        uintptr_t key;
        bool seeks;
        float seekTo;
        float frozenAfter;
        int quits;
    };
    const Case cases[] = {
        {"PageUp at 3.7 goes to the previous block", 0, 3.7f, VK_PRIOR, true, 2.0f, 0, 0},
        {"PageDown at 3.7 goes to the next block", 0, 3.7f, VK_NEXT, true, 4.0f, 0, 0},
        {"PageUp in block 0 asks for -1", 0, 0.5f, VK_PRIOR, true, -1.0f, 0, 0},
        {"PageDown on a block boundary", 0, 5.0f, VK_NEXT, true, 6.0f, 0, 0},
        {"Home seeks to 0", 0, 12.3f, VK_HOME, true, 0.0f, 0, 0},
        {"Home while frozen seeks and stays frozen", 7.5f, 7.5f, VK_HOME, true, 0.0f, 7.5f, 0},
        {"Pause freezes at the current time", 0, 5.25f, VK_PAUSE, false, 0, 5.25f, 0},
        {"Pause at time 0 does not freeze", 0, 0.0f, VK_PAUSE, false, 0, 0.0f, 0},
        {"Pause while frozen unfreezes", 5.25f, 5.25f, VK_PAUSE, false, 0, 0.0f, 0},
        {"PageDown while frozen steps 1/256", 1.0f, 1.0f, VK_NEXT, false, 0, 1.00390625f, 0},
        {"PageUp while frozen steps back", 1.0f, 1.0f, VK_PRIOR, false, 0, 0.99609375f, 0},
        {"PageUp stepping onto 0 unfreezes", 0.00390625f, 0.00390625f, VK_PRIOR, false, 0, 0.0f, 0},
        {"Esc quits", 0, 3.0f, VK_ESCAPE, false, 0, 0, 1},
        {"Esc while frozen quits", 2.0f, 2.0f, VK_ESCAPE, false, 0, 2.0f, 1},
        {"other keys do nothing", 0, 3.0f, 'A', false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frozenTime = c.frozenBefore;
        fakeTime = c.time;
        seeks = 0;
        quitCounter = 0;
        EXPECT_EQ(plixWindowProc(nullptr, WINDOW_KEYDOWN, c.key, 0), 0);
        EXPECT_EQ(seeks, c.seeks ? 1 : 0);
        if (c.seeks) {
            EXPECT_EQ(lastSeek, c.seekTo);
        }
        EXPECT_EQ(frozenTime, c.frozenAfter);
        EXPECT_EQ(quitCounter.load(), c.quits);
    }
    EXPECT_TRUE(takeMessages().empty());
}

TEST_F(InputTest, HeldPageDownMovesOneBlockPerRepeat)
{
    fakeTime = 3.7f;
    for (int repeat = 0; repeat < 3; ++repeat) {
        plixWindowProc(nullptr, WINDOW_KEYDOWN, VK_NEXT, 1);
        fakeTime = lastSeek;
    }
    EXPECT_EQ(seeks, 3);
    EXPECT_EQ(lastSeek, 6.0f);
}

TEST_F(InputTest, DestroyPostsQuitUnlessRecreating)
{
    recreatingWindow = 1;
    plixWindowProc(nullptr, WINDOW_DESTROY, 0, 0);
    EXPECT_TRUE(takeMessages().empty());
    recreatingWindow = 0;
    plixWindowProc(nullptr, WINDOW_DESTROY, 0, 0);
    const auto messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WINDOW_QUIT);
    EXPECT_EQ(quitCounter.load(), 0) << "the loop, not the procedure, counts the quit message";
}

// The key table and the destroy message of plixWindowProc, on a fake music clock.
#include "engine/app/music/music.h"
#include "engine/app/shell/input.h"
#include "tests/shell/shell_fixture.h"

#include <algorithm>
#include <cmath>

namespace
{

// The tests move this clock by hand, and its value is a position in blocks. SetUp does not reset
// it, so a test that depends on the time sets it first.
float fakeTime = 0.0f;
int seeks = 0;
// NAN equals nothing, itself included, so a comparison with lastSeek fails as long as no seek has
// been recorded.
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

int toggles = 0;

bool recordToggle()
{
    ++toggles;
    return true;
}

// Puts recorders in place of the three function pointers through which the key handling reads the
// time, seeks and switches the window. No music or window is then needed, and a test sees just
// what was asked for.
class InputTest : public ShellTest
{
  protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        inputMusicTime = readFakeTime;
        inputMusicSeek = recordSeek;
        inputToggleFullscreen = recordToggle;
        seeks = 0;
        toggles = 0;
        lastSeek = NAN;
        // The base fixture does not reset frozenTime. A value left above 0 would make PageUp and
        // PageDown step the frozen time instead of seeking.
        frozenTime = 0.0f;
    }
    void TearDown() override
    {
        // The pointers are global, so the real functions go back in before the next test,
        // whichever fixture it uses.
        inputMusicTime = plixMusicTime;
        inputMusicSeek = plixMusicSeek;
        inputToggleFullscreen = plixToggleFullscreen;
        frozenTime = 0.0f;
        ShellTest::TearDown();
    }
};

} // namespace

TEST_F(InputTest, KeyTable)
{
    // A frozen time of 0 means not frozen. seekTo counts only where seeks is true.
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
    // Unfrozen, the target comes from the whole block: 3.7 lies in block 3, so PageUp asks for 2
    // and PageDown for 4. Frozen, a step is 1/256 = 0.00390625, which a float holds exactly, so
    // the results can be compared with EXPECT_EQ.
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
        // The keys people try first stand for the classic ones.
        {"Space freezes like Pause", 0, 5.25f, VK_SPACE, false, 0, 5.25f, 0},
        {"Space while frozen unfreezes", 5.25f, 5.25f, VK_SPACE, false, 0, 0.0f, 0},
        {"Left at 3.7 goes to the previous block", 0, 3.7f, VK_LEFT, true, 2.0f, 0, 0},
        {"Right at 3.7 goes to the next block", 0, 3.7f, VK_RIGHT, true, 4.0f, 0, 0},
        {"Right while frozen steps 1/256", 1.0f, 1.0f, VK_RIGHT, false, 0, 1.00390625f, 0},
        {"Left while frozen steps back", 1.0f, 1.0f, VK_LEFT, false, 0, 0.99609375f, 0},
        {"q quits", 0, 3.0f, 'Q', false, 0, 0, 1},
        {"q while frozen quits", 2.0f, 2.0f, 'Q', false, 0, 2.0f, 1},
        {"f only switches the window", 2.0f, 2.0f, 'F', false, 0, 2.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frozenTime = c.frozenBefore;
        fakeTime = c.time;
        seeks = 0;
        quitCounter = 0;
        EXPECT_EQ(plixWindowProc(nullptr, WINDOW_KEYDOWN, c.key, 0), 0);
        EXPECT_EQ(seeks, c.seeks ? 1 : 0);
        // lastSeek still holds the target of an earlier case when this key does not seek, so it is
        // compared only after a seek.
        if (c.seeks) {
            EXPECT_EQ(lastSeek, c.seekTo);
        }
        EXPECT_EQ(frozenTime, c.frozenAfter);
        EXPECT_EQ(quitCounter.load(), c.quits);
        EXPECT_EQ(toggles, c.key == 'F' ? 1 : 0);
        toggles = 0;
    }
    // Esc and q raise quitCounter directly, so even the quitting cases leave the queue empty.
    EXPECT_TRUE(takeMessages().empty());
}

TEST_F(InputTest, HeldFSwitchesOnce)
{
    // An lParam of 0 stands for the first press and 1 for a repeat of a held key. Only the first
    // may toggle, or holding F would flip the window back and forth.
    plixWindowProc(nullptr, WINDOW_KEYDOWN, 'F', 0);
    for (int repeat = 0; repeat < 5; ++repeat)
        plixWindowProc(nullptr, WINDOW_KEYDOWN, 'F', 1);
    EXPECT_EQ(toggles, 1);
}

TEST_F(InputTest, HeldPageDownMovesOneBlockPerRepeat)
{
    fakeTime = 3.7f;
    for (int repeat = 0; repeat < 3; ++repeat) {
        plixWindowProc(nullptr, WINDOW_KEYDOWN, VK_NEXT, 1);
        // The clock follows each seek as the music would, so the targets run 4, 5, 6 from 3.7.
        // Repeats count here, unlike those of F.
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
    // This must be an ASSERT: with an empty vector the next line would read past its end.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WINDOW_QUIT);
    EXPECT_EQ(quitCounter.load(), 0) << "the loop, not the procedure, counts the quit message";
}

namespace
{

// A clock that keeps its position in whole milliseconds, like the stream: a seek lands on
// blocksToMs of the target (negative plays from 0) and reads back through msToBlocks.
int clockMs = 0;

float readClockMs()
{
    return msToBlocks(clockMs);
}

void seekClockMs(float blocks)
{
    ++seeks;
    lastSeek = blocks;
    // lastSeek keeps the target as asked, even -1, while the clock stops at 0.
    clockMs = std::max(0, blocksToMs(blocks));
}

// Runs the same keys on the millisecond clock. The tempo is fixed because it sets the length of a
// block: at 130 bpm one block is about 7384.6 ms, and the expected numbers depend on that.
class KeyStorm : public InputTest
{
  protected:
    void SetUp() override
    {
        InputTest::SetUp();
        savedTempo = tempoBpm;
        tempoBpm = 130.0f;
        inputMusicTime = readClockMs;
        inputMusicSeek = seekClockMs;
        // clockMs outlives a test, so Home brings it back to 0. The press has to come after the
        // clock and seek functions are installed, and its own seek is then taken off the count.
        plixWindowProc(nullptr, WINDOW_KEYDOWN, VK_HOME, 0); // from a known block
        seeks = 0;
    }
    void TearDown() override
    {
        tempoBpm = savedTempo;
        InputTest::TearDown();
    }
    // The clock moves on by msBetween after every press, the last one included.
    void press(uintptr_t key, int times, int msBetween = 0)
    {
        for (int i = 0; i < times; ++i) {
            plixWindowProc(nullptr, WINDOW_KEYDOWN, key, 0);
            clockMs += msBetween;
        }
    }
    float savedTempo = 0.0f;
};

} // namespace

TEST_F(KeyStorm, EveryPressMovesOneBlockHoweverFastTheyCome)
{
    // Read back right after a seek, block 1 is 0.99991667: the clock has not played on.
    press(VK_NEXT, 1);
    EXPECT_EQ(clockMs, 7384);
    EXPECT_LT(readClockMs(), 1.0f);

    // Rounding down the time alone would find block 0 at 0.99991667 and ask for block 1 again.
    // Reaching 100 shows that a press right after a seek counts from the block aimed at.
    press(VK_NEXT, 99);
    EXPECT_EQ(seeks, 100);
    EXPECT_EQ(lastSeek, 100.0f);
    press(VK_PRIOR, 37);
    EXPECT_EQ(lastSeek, 63.0f);
    // Interleaved, with the clock moving a millisecond between presses.
    for (int i = 0; i < 20; ++i) {
        // Each round gains three blocks and loses one, so 20 rounds lead from 63 to 103.
        press(VK_NEXT, 3, 1);
        press(VK_PRIOR, 1, 1);
    }
    EXPECT_EQ(lastSeek, 103.0f);
    // Back below 0 and up again: -1 plays from 0, so the next press starts from block 0.
    plixWindowProc(nullptr, WINDOW_KEYDOWN, VK_HOME, 0);
    press(VK_PRIOR, 5);
    EXPECT_EQ(lastSeek, -1.0f);
    press(VK_NEXT, 2);
    EXPECT_EQ(lastSeek, 2.0f);
}

TEST_F(KeyStorm, OnceTheMusicPlaysOnTheTimeDecidesAgain)
{
    // Block 4 starts at 29538 ms. 3000 ms later the clock reads about 4.41, and 10000 ms later
    // about 5.35, so PageDown asks for 5 and 6, PageUp for 3 and 4.
    const float cases[][3] = {
        // played (ms) after a PageDown to block 4, key, expected target
        {3000, VK_NEXT, 5},   // within block 4
        {10000, VK_NEXT, 6},  // played into block 5
        {3000, VK_PRIOR, 3},  // within block 4
        {10000, VK_PRIOR, 4}, // in block 5, back to the block before
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        // Setting the clock by hand leaves the aim of the previous case behind. The target 4
        // checked below shows that such an old aim is not used.
        clockMs = blocksToMs(3.7f);
        press(VK_NEXT, 1);
        ASSERT_EQ(lastSeek, 4.0f);
        clockMs += int(c[0]);
        press(uintptr_t(c[1]), 1);
        EXPECT_EQ(lastSeek, c[2]);
    }
    // A freeze in between forgets the aim: unfrozen just below block 4, PageDown goes to 4.
    clockMs = blocksToMs(3.7f);
    press(VK_NEXT, 1);
    press(VK_PAUSE, 1);
    // The freeze takes the clock's own reading, about 3.99994, and not the 4 that was aimed at.
    EXPECT_EQ(frozenTime, readClockMs());
    press(VK_PAUSE, 1);
    press(VK_NEXT, 1);
    EXPECT_EQ(lastSeek, 4.0f);
}

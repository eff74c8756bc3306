// The quit protocol of the frame loop: one message per pass, a frame only on an empty
// queue, and the end once, after the frame in progress, whatever asked for it.
#include "engine/app/shell/input.h"
#include "engine/app/shell/loop.h"
#include "engine/base/gl.h"
#include "tests/shell/shell_fixture.h"

#include <functional>
#include <thread>

namespace
{

int frames = 0;
std::function<void()> onFrame;
std::vector<unsigned> seen; // messages reaching the recording procedure

void countingDirector()
{
    ++frames;
    if (onFrame)
        onFrame();
}

intptr_t recordingProc(PlatformWindow* window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    seen.push_back(message);
    return plixWindowProc(window, message, wParam, lParam);
}

class LoopTest : public ShellTest
{
  protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        frames = 0;
        onFrame = nullptr;
        seen.clear();
        ASSERT_NE(plixOpenWindow(0, 16, kDemoTitle, 0, 0, recordingProc), nullptr);
        ASSERT_EQ(plixReopenWindow(0, 16, kDemoTitle, 0, 0, recordingProc, 0), 1);
        seen.clear();
    }
    void run() { plixMessageLoop({countingDirector, nullptr}); }
};

} // namespace

TEST_F(LoopTest, SeveralRequestsInOneFrameEndTheLoopOnceAfterThatFrame)
{
    onFrame = [] {
        if (frames < 3)
            return;
        ++quitCounter; // the director at block 38
        ++quitCounter; // the stream's end in the same frame
        windowPostMessage(plixDemoWindow(), WINDOW_KEYDOWN, VK_ESCAPE, 0);
        windowPostQuit(0);
    };
    run();
    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(seen.empty()) << "nothing more is taken once the frame asked for the end";
    EXPECT_EQ(takeMessages().size(), 2u);
}

TEST_F(LoopTest, EscEndsBeforeAnyFrame)
{
    windowPostMessage(plixDemoWindow(), WINDOW_KEYDOWN, VK_ESCAPE, 0);
    run();
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(quitCounter.load(), 1);
}

TEST_F(LoopTest, QuitMessageIsCountedThenDispatched)
{
    windowPostMessage(plixDemoWindow(), WINDOW_QUIT, 0, 0);
    run();
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(quitCounter.load(), 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], WINDOW_QUIT);
}

TEST_F(LoopTest, CloseRequestEndsTheLoop)
{
    onFrame = [] {
        if (frames == 2)
            windowPostQuit(0); // what a close request from the user becomes
    };
    run();
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(quitCounter.load(), 1);
}

TEST_F(LoopTest, StreamEndOnAnotherThreadEndsTheLoopAfterTheFrame)
{
    onFrame = [] {
        if (frames == 4) {
            std::thread audio([] { ++quitCounter; });
            audio.join();
        }
    };
    run();
    EXPECT_EQ(frames, 4);
}

TEST_F(LoopTest, EveryQueuedMessageIsTakenBeforeTheNextFrame)
{
    for (uintptr_t key : {uintptr_t('A'), uintptr_t('B'), uintptr_t('C')})
        windowPostMessage(plixDemoWindow(), WINDOW_KEYDOWN, key, 0);
    onFrame = [] {
        EXPECT_EQ(seen.size(), 3u) << "a frame is drawn only when the queue is empty";
        ++quitCounter;
    };
    run();
    EXPECT_EQ(frames, 1);
}

TEST_F(LoopTest, FrameResetsTheCountersAndSwapsTheDemoWindow)
{
    vertexCount = 99;
    polygonCount = 7;
    onFrame = [] {
        EXPECT_EQ(vertexCount, 0);
        EXPECT_EQ(polygonCount, 0);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ++quitCounter;
    };
    run();
    EXPECT_EQ(frames, 1);
    // After the swap the new back buffer is undefined; the front holds the frame.
    glReadBuffer(GL_FRONT);
    unsigned char rgba[4] = {};
    glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(rgba[1], 255);
    EXPECT_EQ(rgba[0], 0);
}

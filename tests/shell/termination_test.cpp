// SIGTERM and SIGINT: noted by the handler, taken by the frame loop after the frame in
// progress and by the loading bar's step at once; a second request ends the process the
// way the signal does. Its own executable: a request cannot be taken back.
#include "engine/app/shell/input.h"
#include "engine/app/shell/loop.h"
#include "engine/base/hooks.h"
#include "platform/common/termination.h"
#include "tests/shell/shell_fixture.h"

#include <csignal>

namespace
{

int frames = 0;

void countingDirector()
{
    ++frames;
}

using TerminationTest = ShellTest;

} // namespace

TEST_F(TerminationTest, RequestsEndTheLoopTheLoadingAndThenTheProcess)
{
    terminationWatch();
    ASSERT_FALSE(terminationRequested());

    // In a child, before any request: one SIGINT is only noted.
    EXPECT_EXIT(
        {
            std::raise(SIGINT);
            std::_Exit(terminationRequested() ? 7 : 8);
        },
        ::testing::ExitedWithCode(7), "");

    ASSERT_NE(plixOpenWindow(0, 16, kDemoTitle, 0, 0, plixWindowProc), nullptr);
    ASSERT_EQ(plixReopenWindow(0, 16, kDemoTitle, 0, 0, plixWindowProc, 0), 1);
    std::raise(SIGTERM);
    EXPECT_TRUE(terminationRequested()) << "the process goes on: the handler only notes it";

    // The loop draws the frame in progress, then ends, as a quit does.
    frames = 0;
    plixMessageLoop({countingDirector, nullptr});
    EXPECT_EQ(frames, 1);
    EXPECT_NE(quitCounter.load(), 0);

    // A loading step ends the program with code 0, the window closed first.
    EXPECT_EXIT(plixAssetCreated(), ::testing::ExitedWithCode(0), "");

    // A second request while the first is served ends the process as the signal would.
    EXPECT_EXIT(std::raise(SIGTERM), ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EXIT(std::raise(SIGINT), ::testing::KilledBySignal(SIGINT), "");
}

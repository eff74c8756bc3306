// The loop of the running demo. The quit message is counted and then dispatched like any
// other; quitCounter is tested once per pass, so several requests in one frame end the
// loop once, after that frame is presented.
#include "engine/app/shell/loop.h"

#include "engine/app/music/music.h"
#include "engine/app/shell/window.h"
#include "engine/base/globals.h"
#include "platform/common/termination.h"

#include <chrono>

namespace
{

const auto processStart = std::chrono::steady_clock::now();

} // namespace

double plixElapsedMs()
{
    const auto ticks =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - processStart).count();
    // Seconds as a float, then back to milliseconds: the overlay's reading keeps that rounding.
    return static_cast<float>(ticks / 1000.0) * 1000.0;
}

void plixMessageLoop(const FrameHooks& hooks)
{
    for (;;) {
        WindowMessage message{};
        if (windowPollMessage(&message)) {
            if (message.message == WINDOW_QUIT)
                ++quitCounter;
            windowDispatch(message);
        } else {
            const double elapsedMs = plixElapsedMs();
            polygonCount = 0;
            vertexCount = 0;
            if (hooks.director)
                hooks.director();
            if (showStats && hooks.statsDraw)
                hooks.statsDraw(elapsedMs, plixMusicTime());
            plixSwapBuffers();
        }
        // SIGTERM or SIGINT: the end a quit message gives.
        if (terminationRequested())
            ++quitCounter;
        if (quitCounter.load() != 0)
            break;
    }
}

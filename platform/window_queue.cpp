// The program's one message queue. Posted messages and system events share it, so the
// main loop sees them in arrival order whichever backend runs.
#include "platform/window_queue.h"

#include <deque>

namespace {

std::deque<WindowMessage> queue;

} // namespace

void windowQueuePush(const WindowMessage& message)
{
    queue.push_back(message);
}

bool windowQueuePop(WindowMessage* message)
{
    if (queue.empty())
        return false;
    *message = queue.front();
    queue.pop_front();
    return true;
}

void windowQueueForget(PlatformWindow* window)
{
    std::erase_if(queue, [window](const WindowMessage& m) { return m.window == window; });
}

void windowPostMessage(PlatformWindow* window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    windowQueuePush({window, message, wParam, lParam});
}

void windowPostQuit(int code)
{
    windowQueuePush({nullptr, WINDOW_QUIT, static_cast<uintptr_t>(code), 0});
}

intptr_t windowDispatch(const WindowMessage& message)
{
    if (!message.window)
        return 0;
    WindowProc procedure = windowProcedureOf(message.window);
    return procedure ? procedure(message.window, message.message, message.wParam, message.lParam) : 0;
}

intptr_t windowDefaultProc(PlatformWindow*, unsigned, uintptr_t, intptr_t)
{
    return 0;
}

// What both window backends share: the live windows, the destroy protocol, the
// lost-display handler and the program's one message queue, so that the main loop sees
// messages in arrival order whichever backend runs.
#include "platform/window/window_common.h"

#include <algorithm>
#include <deque>

namespace
{

// Keeps the message queue, the list of live windows and the lost-display handler as file-level
// state for the backend to use. A window enters the list when registered; messages join the back
// of the queue, leave from the front, and reach a procedure through a lookup in the list. Window
// pointers are only compared here, so a message for a window already gone is dropped without
// touching it. No lock guards this state, so calls must not overlap.
std::deque<WindowMessage> queue;
std::vector<LiveWindow> windows;
void (*displayLostHandler)(const char*) = nullptr;

// The result points into the vector, so it holds only until a window is registered or
// unregistered.
const LiveWindow* find(PlatformWindow* window)
{
    auto it =
        std::find_if(windows.begin(), windows.end(), [window](const LiveWindow& w) { return w.window == window; });
    return it != windows.end() ? &*it : nullptr;
}

} // namespace

void windowRegister(PlatformWindow* window, const WindowDesc& desc)
{
    windows.push_back({window, desc.procedure, desc.className ? desc.className : "", desc.title ? desc.title : ""});
}

void windowUnregister(PlatformWindow* window)
{
    const LiveWindow* live = find(window);
    if (!live)
        return;
    // The entry is still listed during this call, so the procedure can ask for its title. It may
    // also change the list, so live is not used afterwards.
    if (live->procedure)
        live->procedure(window, WINDOW_DESTROY, 0, 0);
    // Runs after the procedure, so messages it posted to its own window go too. A quit message
    // carries a null window and stays queued.
    std::erase_if(queue, [window](const WindowMessage& m) { return m.window == window; });
    std::erase_if(windows, [window](const LiveWindow& w) { return w.window == window; });
}

const std::vector<LiveWindow>& windowLiveList()
{
    return windows;
}

const char* windowClassName(PlatformWindow* window)
{
    const LiveWindow* live = find(window);
    return live ? live->className.c_str() : "";
}

const char* windowTitle(PlatformWindow* window)
{
    const LiveWindow* live = find(window);
    return live ? live->title.c_str() : "";
}

void windowOnDisplayLost(void (*handler)(const char*))
{
    displayLostHandler = handler;
}

bool windowReportDisplayLost(const char* reason)
{
    if (!displayLostHandler)
        return false;
    displayLostHandler(reason);
    return true;
}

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
    const LiveWindow* live = find(message.window);
    // Copied out before the call, because the procedure may destroy its own window and so remove
    // the entry.
    const WindowProc procedure = live ? live->procedure : nullptr;
    return procedure ? procedure(message.window, message.message, message.wParam, message.lParam) : 0;
}

intptr_t windowDefaultProc(PlatformWindow*, unsigned, uintptr_t, intptr_t)
{
    return 0;
}

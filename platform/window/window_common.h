// The half of a window backend that does not depend on the system under it: the list of
// live windows with their procedures, class names and titles, the destroy protocol, the
// handler for a lost display, and the message queue. Posted messages and system events
// share the queue, taken one at a time in the order they arrived.
#pragma once

#include "platform/window/window_backend.h"

#include <string>
#include <vector>

struct LiveWindow {
    PlatformWindow* window;
    WindowProc procedure;
    std::string className;
    std::string title;
};

// Adds a window the backend has made, with the procedure, class name and title of desc.
void windowRegister(PlatformWindow* window, const WindowDesc& desc);
// The first half of destroying a window: its procedure gets WINDOW_DESTROY as a sent
// message, then its queued messages and its entry go. The backend releases the rest.
void windowUnregister(PlatformWindow* window);
// The windows registered and not yet unregistered, oldest first.
const std::vector<LiveWindow>& windowLiveList();

// Calls the handler given to windowOnDisplayLost with the reason; false when none was given.
bool windowReportDisplayLost(const char* reason);

void windowQueuePush(const WindowMessage& message);
bool windowQueuePop(WindowMessage* message);

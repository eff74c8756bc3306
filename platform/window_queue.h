// The message queue shared by the window backends: messages posted by the program and
// translated from the system, taken one at a time in the order they arrived.
#pragma once

#include "platform/window.h"

void windowQueuePush(const WindowMessage& message);
bool windowQueuePop(WindowMessage* message);
// Drops the messages still queued for a window that is going away.
void windowQueueForget(PlatformWindow* window);
// The procedure of a live window; each backend provides it.
WindowProc windowProcedureOf(PlatformWindow* window);

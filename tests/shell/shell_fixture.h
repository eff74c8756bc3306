// A clean shell for each test: the headless display with its default modes and limits,
// the settings as plixInit leaves them before the dialog, an empty message queue, and no
// window left open afterwards.
#pragma once

#include "engine/app/shell/window.h"
#include "engine/base/fatal.h"
#include "engine/base/globals.h"
#include "engine/base/hooks.h"
#include "platform/window/window_backend.h"
#include "platform/window/window_headless.h"

#include <gtest/gtest.h>

#include <vector>

inline void drainMessages()
{
    WindowMessage message;
    while (windowPollMessage(&message)) {
    }
}

inline std::vector<WindowMessage> takeMessages()
{
    std::vector<WindowMessage> out;
    WindowMessage message;
    while (windowPollMessage(&message))
        out.push_back(message);
    return out;
}

class ShellTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Children of death tests start afresh instead of forking a process with GL threads.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // As start-up does: a fatal error closes the window through the hook record.
        plixInstallHooks();
        headlessLimits = {};
        headlessRestoreResult = DISPLAY_CHANGE_SUCCESSFUL;
        headlessSetModes(nullptr, 0, 0);
        fullscreen = 0;
        antiAlias = 0;
        displayModeIndex = -1;
        windowedWidth = windowedHeight = 0;
        recreatingWindow = 0;
        quitCounter = 0;
        lastMessage.count = 0;
        lastMessage.text[0] = '\0';
        drainMessages();
    }
    void TearDown() override
    {
        fullscreen = 0;
        plixCloseWindow();
        drainMessages();
        quitCounter = 0;
    }
};

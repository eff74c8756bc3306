// plixFatal and friends. The formatted variants each own a static 8000-byte buffer, so
// a formatted message stays valid until the next one of the same kind.
#include "engine/base/fatal.h"

#include "engine/base/globals.h"
#include "engine/base/hooks.h"
#include "platform/msgbox/msgbox.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

LastMessage lastMessage{};

namespace
{

char fatalBuffer[kMessageBufferSize];
char warningBuffer[kMessageBufferSize];

void show(const char* message, bool fatal)
{
    std::snprintf(lastMessage.text, sizeof lastMessage.text, "%s", message ? message : "");
    lastMessage.fatal = fatal;
    ++lastMessage.count;
    messageBoxShow(kDemoTitle, message ? message : "", fatal ? MessageIcon::Error : MessageIcon::Warning);
}

} // namespace

void plixFatal(const char* message)
{
    show(message, true);
    if (std::getenv("FUCK_PLIX"))
        return;
    if (plixHooks.closeWindow)
        plixHooks.closeWindow();
    // A fatal error is a failure: exit code 1, so scripts and launchers see it. _exit
    // skips static destructors, which could run while the audio thread still plays.
    std::fflush(nullptr);
    _exit(1);
}

void plixFatalf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(fatalBuffer, sizeof fatalBuffer, format, args);
    va_end(args);
    plixFatal(fatalBuffer);
}

void plixWarning(const char* message)
{
    show(message, false);
}

void plixWarningf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(warningBuffer, sizeof warningBuffer, format, args);
    va_end(args);
    plixWarning(warningBuffer);
}

// Message boxes through SDL. When no display can show one (no video, SDL's invisible
// offscreen driver, or a display that has failed under the program), or SDL refuses, the
// text goes to standard error; never blocks then.
#include "platform/msgbox.h"

#include "platform/display_sdl.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace
{

bool displayAvailable()
{
    if (displayFailed())
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver)
        return false;
    return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

} // namespace

void messageBoxShow(const char* title, const char* text, MessageIcon icon)
{
    const Uint32 flags = icon == MessageIcon::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING;
    if (displayAvailable() && SDL_ShowSimpleMessageBox(flags, title, text, nullptr) == 0)
        return;
    std::fprintf(stderr, "%s: %s: %s\n", title, icon == MessageIcon::Error ? "error" : "warning", text);
    std::fflush(stderr);
}

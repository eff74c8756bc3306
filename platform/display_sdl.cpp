// Display modes through SDL2: the modes of display 0, switched by handing the chosen mode
// to full-screen windows. SDL falls back to its invisible "offscreen" (or "dummy") driver
// when there is no display; that counts as no display here.
#include "platform/display.h"
#include "platform/display_sdl.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool opened = false;
bool haveRequested = false;
SDL_DisplayMode requested{};

bool isInvisibleDriver(const char* driver)
{
    return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

const char* noDisplayReason()
{
    static char text[512];
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland))
        return "no display: there is no X11 or Wayland display to open a window on "
               "(DISPLAY and WAYLAND_DISPLAY are unset)";
    std::snprintf(text, sizeof text,
                  "no display: cannot open the X11 or Wayland display (DISPLAY=%s, WAYLAND_DISPLAY=%s)",
                  x11 ? x11 : "(unset)", wayland ? wayland : "(unset)");
    return text;
}

void fill(const SDL_DisplayMode& sdl, DisplayMode* mode)
{
    const char* name = SDL_GetDisplayName(0);
    std::snprintf(mode->deviceName, sizeof mode->deviceName, "%s", name ? name : "display 0");
    mode->width = sdl.w;
    mode->height = sdl.h;
    mode->bitsPerPixel = SDL_BYTESPERPIXEL(sdl.format) * 8;
    mode->refreshRate = sdl.refresh_rate;
}

} // namespace

bool displayOpen(const char** error)
{
    if (opened)
        return true;
    const char* dummy = nullptr;
    const char*& err = error ? *error : dummy;
    // With neither display named, probing only adds SDL's own complaints to the message.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland) && !std::getenv("SDL_VIDEODRIVER")) {
        err = noDisplayReason();
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        static char text[512];
        const char* reason = noDisplayReason();
        std::snprintf(text, sizeof text, "%s; SDL says: %s", reason, SDL_GetError());
        err = text;
        return false;
    }
    if (isInvisibleDriver(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        err = noDisplayReason();
        return false;
    }
    opened = true;
    return true;
}

bool displayGetMode(int index, DisplayMode* mode)
{
    if (!opened)
        return false;
    SDL_DisplayMode sdl{};
    if (index == -1) {
        if (SDL_GetCurrentDisplayMode(0, &sdl) != 0)
            return false;
    } else if (index < 0 || index >= SDL_GetNumDisplayModes(0) || SDL_GetDisplayMode(0, index, &sdl) != 0) {
        return false;
    }
    fill(sdl, mode);
    return true;
}

int displaySetMode(const DisplayMode* mode)
{
    if (!mode) {
        // Full-screen windows give the desktop mode back when they go; nothing is left
        // switched once they are destroyed.
        haveRequested = false;
        return DISPLAY_CHANGE_SUCCESSFUL;
    }
    if (!opened)
        return DISPLAY_CHANGE_FAILED;
    SDL_DisplayMode want{};
    want.w = mode->width;
    want.h = mode->height;
    want.refresh_rate = mode->refreshRate;
    SDL_DisplayMode closest{};
    if (!SDL_GetClosestDisplayMode(0, &want, &closest))
        return DISPLAY_CHANGE_BADMODE;
    requested = closest;
    haveRequested = true;
    return windowApplyDisplayMode() ? DISPLAY_CHANGE_SUCCESSFUL : DISPLAY_CHANGE_FAILED;
}

const SDL_DisplayMode* displayRequestedMode()
{
    return haveRequested ? &requested : nullptr;
}

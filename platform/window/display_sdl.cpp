// The display through SDL2: opening it, the modes of display 0, and its failure state.
// Switching the mode is handing it to full-screen windows, which window_sdl.cpp does. SDL
// falls back to its invisible "offscreen" (or "dummy") driver when there is no display;
// that counts as no display here.
//
// On X11 the desktop's RandR configuration is also noted when the display opens. SDL puts
// the desktop mode back when a full-screen window goes, but not when the display failed
// under the program and no call may reach SDL's connection any more: then the noted
// configuration is set again through a connection of its own.
#include "platform/window/display_sdl.h"
#include "platform/window/display.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

bool opened = false;

// Set once the display failed under the program: failed when a window was taken away (no
// message box then: the text goes to standard error), unusable when from then on no call
// may reach the display at all.
std::atomic<bool> failed{false};
std::atomic<bool> unusable{false};

// The desktop as it was when the display opened: the screen size and every CRTC.
struct DesktopCrtc {
    RRCrtc crtc;
    RRMode mode;
    int x, y;
    Rotation rotation;
    int outputCount;
    RROutput outputs[8];
};
struct Desktop {
    bool noted = false;
    int width, height, widthMm, heightMm;
    int crtcCount;
    DesktopCrtc crtcs[8];
} desktop;

void noteDesktop()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    int eventBase = 0, errorBase = 0;
    const Window root = DefaultRootWindow(display);
    XRRScreenResources* resources =
        XRRQueryExtension(display, &eventBase, &errorBase) ? XRRGetScreenResourcesCurrent(display, root) : nullptr;
    if (resources) {
        const int screen = DefaultScreen(display);
        desktop.width = DisplayWidth(display, screen);
        desktop.height = DisplayHeight(display, screen);
        desktop.widthMm = DisplayWidthMM(display, screen);
        desktop.heightMm = DisplayHeightMM(display, screen);
        desktop.crtcCount = 0;
        for (int i = 0; i < resources->ncrtc && desktop.crtcCount < 8; ++i) {
            XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
            if (!info)
                continue;
            DesktopCrtc& c = desktop.crtcs[desktop.crtcCount++];
            c.crtc = resources->crtcs[i];
            c.mode = info->mode;
            c.x = info->x;
            c.y = info->y;
            c.rotation = info->rotation;
            c.outputCount = info->noutput < 8 ? info->noutput : 8;
            for (int o = 0; o < c.outputCount; ++o)
                c.outputs[o] = info->outputs[o];
            XRRFreeCrtcInfo(info);
        }
        XRRFreeScreenResources(resources);
        desktop.noted = true;
    }
    XCloseDisplay(display);
}

} // namespace

// Sets the noted desktop again through a new connection. Runs in a child process with a
// time limit: it may be called from inside an Xlib handler of the failed connection, where
// a lock held by this process must not be able to stop it from ending.
void displayPutDesktopBack()
{
    if (!desktop.noted)
        return;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            _exit(1);
        const Window root = DefaultRootWindow(display);
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
        if (!resources)
            _exit(1);
        XGrabServer(display);
        for (int i = 0; i < desktop.crtcCount; ++i) {
            const DesktopCrtc& c = desktop.crtcs[i];
            XRRSetCrtcConfig(display, resources, c.crtc, CurrentTime, c.x, c.y, c.mode, c.rotation,
                             const_cast<RROutput*>(c.outputs), c.outputCount);
        }
        const int screen = DefaultScreen(display);
        if (DisplayWidth(display, screen) != desktop.width || DisplayHeight(display, screen) != desktop.height)
            XRRSetScreenSize(display, root, desktop.width, desktop.height, desktop.widthMm, desktop.heightMm);
        XUngrabServer(display);
        XSync(display, False);
        _exit(0);
    }
    if (child < 0)
        return;
    for (int wait = 0; wait < 40; ++wait) { // two seconds at most
        if (waitpid(child, nullptr, WNOHANG) == child)
            return;
        usleep(50 * 1000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

namespace
{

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
    // The program takes SIGTERM and SIGINT itself (platform/common/termination.h), in every phase;
    // SDL's own handlers would only queue a quit event that nobody reads before the loop.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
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
    noteDesktop();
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

bool displayIsOpen()
{
    return opened;
}

bool displayFailed()
{
    return failed;
}

bool displayUnusable()
{
    return unusable;
}

void displayMarkFailed()
{
    failed = true;
}

void displayMarkUnusable()
{
    unusable = true;
    failed = true;
}

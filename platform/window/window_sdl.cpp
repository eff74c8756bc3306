// Windows, GL contexts and events through SDL2. The GL attributes are fixed before the
// window is made because on X11 they choose the window's visual; a window whose visual
// cannot match them is reported as a missing pixel format.
//
// On X11 the program keeps its own X error and I/O error handlers, installed over SDL's
// whenever a window is made. SDL's handler restores display modes from inside the error
// callback and then lets Xlib exit, which can deadlock in the middle of a buffer swap.
// Returning from an error about the GL window is no option either: the GL library goes on
// with the sizes of a drawable that no longer exists and corrupts memory. So an X error or
// a lost connection ends the run from inside the handler, through the program's own fatal
// path, with every later display call skipped (the desktop mode then goes back through a
// connection of the display's own). When a window destroyed by another program shows
// up first as its DestroyNotify, in the event loop, the fatal path runs there instead,
// with SDL still usable for the close.
#include "platform/window/context.h"
#include "platform/window/display.h"
#include "platform/window/display_sdl.h"
#include "platform/window/window_common.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#undef None // Xlib's macro, which would rewrite WindowFailure::None

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

struct PlatformWindow {
    SDL_Window* window = nullptr;
    unsigned long xWindow = 0; // the X11 window id, 0 on other video drivers
    SDL_GLContext context = nullptr;
    bool fullscreen = false;
};

namespace
{

// The mode set by displaySetMode, for full-screen windows; none when the desktop mode is wanted.
bool haveRequested = false;
SDL_DisplayMode requested{};

const SDL_DisplayMode* requestedMode()
{
    return haveRequested ? &requested : nullptr;
}

// After a failure of the display, with a full-screen mode switched: puts the desktop's
// configuration back. Does nothing otherwise.
void restoreAfterFailure()
{
    if (!haveRequested || !displayUnusable())
        return;
    haveRequested = false;
    displayPutDesktopBack();
}

// Puts every full-screen window into the requested mode; false when SDL refuses.
bool applyRequestedMode()
{
    const SDL_DisplayMode* mode = requestedMode();
    bool ok = true;
    for (const LiveWindow& live : windowLiveList()) {
        PlatformWindow* w = live.window;
        if (!w->fullscreen || !mode)
            continue;
        ok = SDL_SetWindowDisplayMode(w->window, mode) == 0 && ok;
        ok = SDL_SetWindowFullscreen(w->window, SDL_WINDOW_FULLSCREEN) == 0 && ok;
    }
    return ok;
}

const char* xErrorName(int code)
{
    static const char* const names[] = {"Success",   "BadRequest", "BadValue",         "BadWindow", "BadPixmap",
                                        "BadAtom",   "BadCursor",  "BadFont",          "BadMatch",  "BadDrawable",
                                        "BadAccess", "BadAlloc",   "BadColor",         "BadGC",     "BadIDChoice",
                                        "BadName",   "BadLength",  "BadImplementation"};
    return code >= 0 && code < int(sizeof names / sizeof names[0]) ? names[code] : nullptr;
}

// Ends the process from inside Xlib: the fatal path runs once, with the display marked
// unusable so that closing the windows calls nothing of it, and the process ends even if
// the path returns (the developer variable) or fails again on the way.
[[noreturn]] void endFromHandler(const char* reason)
{
    displayMarkUnusable();
    static std::atomic<bool> inside{false};
    if (!inside.exchange(true)) {
        if (!windowReportDisplayLost(reason))
            std::fprintf(stderr, "%s\n", reason);
        // The path returned (the developer variable) or was never given: the mode still
        // goes back before the end.
        restoreAfterFailure();
    }
    std::fflush(nullptr);
    _exit(1);
}

int onXError(Display*, XErrorEvent* error)
{
    char code[32];
    const char* name = xErrorName(error->error_code);
    if (!name) {
        std::snprintf(code, sizeof code, "X error %d", error->error_code);
        name = code;
    }
    // A window or drawable the display no longer knows is the demo window taken away.
    const bool gone = error->error_code == BadWindow || error->error_code == BadDrawable;
    static char reason[256];
    std::snprintf(reason, sizeof reason, "%s (%s, request %d.%d)",
                  gone ? "the demo window is gone: the display no longer knows it"
                       : "the display refused a request of the demo window",
                  name, error->request_code, error->minor_code);
    endFromHandler(reason);
}

int onXIOError(Display* display)
{
    // DisplayString only reads the connection's record; it sends nothing.
    const char* name = display ? DisplayString(display) : nullptr;
    static char reason[256];
    std::snprintf(reason, sizeof reason, "lost the connection to the display%s%s", name && *name ? " " : "",
                  name ? name : "");
    endFromHandler(reason);
}

bool onX11()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "x11") == 0;
}

// Puts the program's handlers in place, over SDL's and over any a toolkit set since.
void watchDisplay()
{
    if (!onX11())
        return;
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onXIOError);
    // The window's own DestroyNotify arrives as a window-manager event.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

unsigned long xWindowOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return static_cast<unsigned long>(info.info.x11.window);
}

// A window of ours that another program destroyed: the run ends here, before anything is
// drawn into it. (Our own windowDestroy forgets the window before SDL destroys it.)
void noteDestroyed(const SDL_SysWMmsg* message)
{
    if (!message || message->subsystem != SDL_SYSWM_X11 || message->msg.x11.event.type != DestroyNotify)
        return;
    const unsigned long id = message->msg.x11.event.xdestroywindow.window;
    for (const LiveWindow& live : windowLiveList()) {
        PlatformWindow* w = live.window;
        if (w->xWindow != 0 && w->xWindow == id) {
            // SDL must not touch it any more, nor the GL draw into it.
            w->xWindow = 0;
            displayMarkFailed();
            windowReportDisplayLost("the demo window was destroyed by another program");
            return;
        }
    }
}

void setAttributes(const WindowAttributes& a)
{
    SDL_GL_ResetAttributes();
    const int channel = a.colourBits >= 24 ? 8 : 5;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.colourBits >= 24 ? 8 : 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, a.doubleBuffer ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a.samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, a.samples);
    SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, -1); // the software rasterizer is fine
}

PlatformWindow* findWindow(Uint32 id)
{
    for (const LiveWindow& live : windowLiveList())
        if (SDL_GetWindowID(live.window->window) == id)
            return live.window;
    return nullptr;
}

// The keys the demo reacts to, plus letters and digits, as virtual-key codes.
uintptr_t virtualKey(SDL_Keycode key)
{
    switch (key) {
    case SDLK_PAUSE:
        return VK_PAUSE;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_RIGHT:
        return VK_RIGHT;
    default:
        break;
    }
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    return 0;
}

// Turns the SDL events that matter into queued messages; false once SDL has none left.
bool translateOneEvent()
{
    SDL_Event event;
    if (!SDL_PollEvent(&event))
        return false;
    if (event.type == SDL_QUIT) {
        windowPostQuit(0);
    } else if (event.type == SDL_SYSWMEVENT) {
        noteDestroyed(event.syswm.msg);
    } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
        // The last window's close also raises SDL_QUIT, which becomes the quit message.
    } else if (event.type == SDL_KEYDOWN) {
        PlatformWindow* w = findWindow(event.key.windowID);
        const uintptr_t vk = virtualKey(event.key.keysym.sym);
        if (w && vk)
            windowPostMessage(w, WINDOW_KEYDOWN, vk, event.key.repeat ? 1 : 0);
    }
    return true;
}

} // namespace

int displaySetMode(const DisplayMode* mode)
{
    if (!mode) {
        // Full-screen windows give the desktop mode back when they go; nothing is left
        // switched once they are destroyed, unless the display failed under them.
        restoreAfterFailure();
        haveRequested = false;
        return DISPLAY_CHANGE_SUCCESSFUL;
    }
    if (!displayIsOpen())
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
    return applyRequestedMode() ? DISPLAY_CHANGE_SUCCESSFUL : DISPLAY_CHANGE_FAILED;
}

PlatformWindow* windowCreate(const WindowDesc& desc, WindowFailure* failure)
{
    WindowFailure dummy;
    WindowFailure& fail = failure ? *failure : dummy;
    fail = WindowFailure::None;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        fail = WindowFailure::NoWindow;
        return nullptr;
    }
    if (displayUnusable()) {
        fail = WindowFailure::NoWindow;
        return nullptr;
    }
    watchDisplay();
    setAttributes(desc.attributes);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (desc.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN;
    SDL_Window* sdl = SDL_CreateWindow(desc.title, desc.x, desc.y, desc.width, desc.height, flags);
    if (!sdl) {
        // On X11 the visual is picked here, so a refusal is nearly always the attributes.
        const std::string why = SDL_GetError();
        fail = why.find("visual") != std::string::npos || why.find("pixel format") != std::string::npos
                   ? WindowFailure::NoPixelFormat
                   : WindowFailure::NoWindow;
        return nullptr;
    }
    auto* w = new PlatformWindow;
    w->window = sdl;
    w->xWindow = xWindowOf(sdl);
    w->fullscreen = desc.fullscreen;
    if (desc.fullscreen && requestedMode())
        SDL_SetWindowDisplayMode(sdl, requestedMode());
    w->context = SDL_GL_CreateContext(sdl);
    if (!w->context) {
        SDL_DestroyWindow(sdl);
        delete w;
        fail = WindowFailure::NoPixelFormat;
        return nullptr;
    }
    windowRegister(w, desc);
    SDL_GL_MakeCurrent(sdl, w->context);
    return w;
}

void windowDestroy(PlatformWindow* w)
{
    if (!w)
        return;
    windowUnregister(w);
    if (displayUnusable()) {
        // Any call would reach the dead connection again; the process is ending.
        delete w;
        return;
    }
    if (SDL_GL_GetCurrentContext() == w->context)
        SDL_GL_MakeCurrent(nullptr, nullptr);
    if (w->context)
        SDL_GL_DeleteContext(w->context);
    SDL_DestroyWindow(w->window);
    delete w;
}

bool windowMakeCurrent(PlatformWindow* w)
{
    if (displayUnusable())
        return false;
    if (!w)
        return SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr) == 0;
    return SDL_GL_MakeCurrent(w->window, w->context) == 0;
}

void windowSwap(PlatformWindow* w)
{
    if (w && !displayUnusable())
        SDL_GL_SwapWindow(w->window);
}

WindowFormat windowDescribeFormat(PlatformWindow* w)
{
    WindowFormat f{};
    if (!w || SDL_GL_GetCurrentContext() != w->context)
        return f;
    SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &f.redBits);
    SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &f.greenBits);
    SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &f.blueBits);
    SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &f.alphaBits);
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &f.depthBits);
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &f.samples);
    return f;
}

bool windowPollMessage(WindowMessage* message)
{
    while (!windowQueuePop(message)) {
        if (displayUnusable() || !SDL_WasInit(SDL_INIT_VIDEO) || !translateOneEvent())
            return false;
    }
    return true;
}

void windowShowCursor(bool show)
{
    if (!displayUnusable() && SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool windowSetFullscreen(PlatformWindow* w, bool on)
{
    if (!w || displayUnusable())
        return false;
    w->fullscreen = on;
    if (on && requestedMode())
        SDL_SetWindowDisplayMode(w->window, requestedMode());
    // Leaving full screen, SDL gives the display its desktop mode back.
    return SDL_SetWindowFullscreen(w->window, on ? SDL_WINDOW_FULLSCREEN : 0) == 0;
}

void windowSetVsync(bool on)
{
    if (!displayUnusable() && SDL_GL_GetCurrentContext())
        SDL_GL_SetSwapInterval(on ? 1 : 0);
}

bool windowHasAttributeChoice()
{
    return true;
}

void* contextGetProcAddress(const char* name)
{
    return SDL_GL_GetProcAddress(name);
}

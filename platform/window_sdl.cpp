// Windows, GL contexts and events through SDL2. The GL attributes are fixed before the
// window is made because on X11 they choose the window's visual; a window whose visual
// cannot match them is reported as a missing pixel format.
#include "platform/context.h"
#include "platform/display_sdl.h"
#include "platform/window.h"
#include "platform/window_queue.h"

#include <SDL.h>

#include <string>
#include <vector>

// Ties an SDL window to its GL context, its procedure and its own copies of the names. SDL's video
// subsystem must be running before windowCreate, which sets the attributes, makes the window and
// then the context, and lists the window only when all of that has worked. Key events find their
// window through that list by SDL's id and go into the shared queue. windowPollMessage empties the
// queue before it asks SDL for more, and windowDestroy undoes creation after telling the
// procedure.
struct PlatformWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    WindowProc procedure = nullptr;
    bool fullscreen = false;
    std::string className;
    std::string title;
};

namespace {

std::vector<PlatformWindow*> windows;

void setAttributes(const WindowAttributes& a)
{
    // SDL keeps these attributes globally, so the reset clears whatever an earlier window left
    // behind.
    SDL_GL_ResetAttributes();
    // A 16-bit request becomes 5-6-5, and anything from 24 bits up becomes 8-8-8.
    const int channel = a.colourBits >= 24 ? 8 : 5;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.colourBits >= 24 ? 8 : 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, a.doubleBuffer ? 1 : 0);
    // The buffer count and the sample count go together: 4 samples set 1 and 4, no samples set 0
    // and 0.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a.samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, a.samples);
    SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, -1); // the software rasterizer is fine
}

PlatformWindow* findWindow(Uint32 id)
{
    // An id that matches no live window gives null, and translateOneEvent then drops the key.
    for (PlatformWindow* w : windows)
        if (SDL_GetWindowID(w->window) == id)
            return w;
    return nullptr;
}

// The five keys the demo reacts to, plus letters and digits, as virtual-key codes.
uintptr_t virtualKey(SDL_Keycode key)
{
    switch (key) {
    case SDLK_PAUSE: return 0x13;
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_PAGEUP: return 0x21;
    case SDLK_PAGEDOWN: return 0x22;
    case SDLK_HOME: return 0x24;
    default: break;
    }
    // SDL's letter keycodes are the lower-case characters, so the offset moves them to upper case:
    // SDLK_s is 18 past SDLK_a and gives 'S', 0x53.
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    // Zero marks a key that is not passed on.
    return 0;
}

// Turns the SDL events that matter into queued messages; false once SDL has none left.
bool translateOneEvent()
{
    SDL_Event event;
    if (!SDL_PollEvent(&event))
        return false;
    if (event.type == SDL_QUIT) {
        // The quit message carries no window, so windowQueueForget for a window leaves it in the
        // queue.
        windowPostQuit(0);
    } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
        // The last window's close also raises SDL_QUIT, which becomes the quit message.
    } else if (event.type == SDL_KEYDOWN) {
        PlatformWindow* w = findWindow(event.key.windowID);
        const uintptr_t vk = virtualKey(event.key.keysym.sym);
        // The last argument tells a held key's repeats (1) from its first press (0).
        if (w && vk)
            windowPostMessage(w, WINDOW_KEYDOWN, vk, event.key.repeat ? 1 : 0);
    }
    // True even when the event queued nothing, so that windowPollMessage goes on to the next one.
    return true;
}

} // namespace

bool windowApplyDisplayMode()
{
    const SDL_DisplayMode* mode = displayRequestedMode();
    bool ok = true;
    for (PlatformWindow* w : windows) {
        // Windowed windows are left alone, and with no requested mode nothing changes and the
        // result is true.
        if (!w->fullscreen || !mode)
            continue;
        // The call stands before "&& ok" so that it runs even after an earlier failure; one
        // failure still makes the whole result false.
        ok = SDL_SetWindowDisplayMode(w->window, mode) == 0 && ok;
        ok = SDL_SetWindowFullscreen(w->window, SDL_WINDOW_FULLSCREEN) == 0 && ok;
    }
    return ok;
}

PlatformWindow* windowCreate(const WindowDesc& desc, WindowFailure* failure)
{
    WindowFailure dummy;
    WindowFailure& fail = failure ? *failure : dummy;
    fail = WindowFailure::None;
    // Video is not started here; without it creation stops before any attribute is set.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        fail = WindowFailure::NoWindow;
        return nullptr;
    }
    // Must come before SDL_CreateWindow, which reads the attributes.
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
    w->procedure = desc.procedure;
    w->fullscreen = desc.fullscreen;
    w->className = desc.className ? desc.className : "";
    w->title = desc.title ? desc.title : "";
    // Without a requested mode SDL keeps the one it chose for the fullscreen window.
    if (desc.fullscreen && displayRequestedMode())
        SDL_SetWindowDisplayMode(sdl, displayRequestedMode());
    w->context = SDL_GL_CreateContext(sdl);
    // The window is not in the list yet, so undoing the creation takes only the SDL window and the
    // struct.
    if (!w->context) {
        SDL_DestroyWindow(sdl);
        delete w;
        fail = WindowFailure::NoPixelFormat;
        return nullptr;
    }
    // Listed only with a working context, so windowApplyDisplayMode and key lookup never meet a
    // half-made window.
    windows.push_back(w);
    SDL_GL_MakeCurrent(sdl, w->context);
    return w;
}

void windowDestroy(PlatformWindow* w)
{
    if (!w)
        return;
    // The procedure is called first, while the window and its context still exist; the queue is
    // cleared afterwards so that no message it posts to this window outlives it.
    if (w->procedure)
        w->procedure(w, WINDOW_DESTROY, 0, 0);
    windowQueueForget(w);
    std::erase(windows, w);
    // Another window's context may be current, and that one is left bound.
    if (SDL_GL_GetCurrentContext() == w->context)
        SDL_GL_MakeCurrent(nullptr, nullptr);
    if (w->context)
        SDL_GL_DeleteContext(w->context);
    SDL_DestroyWindow(w->window);
    delete w;
}

bool windowMakeCurrent(PlatformWindow* w)
{
    // A null window releases the current context. SDL reports success as 0, hence the comparison.
    if (!w)
        return SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr) == 0;
    return SDL_GL_MakeCurrent(w->window, w->context) == 0;
}

void windowSwap(PlatformWindow* w)
{
    if (w)
        SDL_GL_SwapWindow(w->window);
}

WindowFormat windowDescribeFormat(PlatformWindow* w)
{
    WindowFormat f{};
    // SDL_GL_GetAttribute answers for the current context, so a window whose context is not
    // current gets all zeros instead of another window's format.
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

const char* windowClassName(PlatformWindow* w)
{
    return w ? w->className.c_str() : "";
}

const char* windowTitle(PlatformWindow* w)
{
    return w ? w->title.c_str() : "";
}

WindowProc windowProcedureOf(PlatformWindow* w)
{
    // Compares pointers before reading through w, so a window already destroyed gives null.
    for (PlatformWindow* live : windows)
        if (live == w)
            return w->procedure;
    return nullptr;
}

bool windowPollMessage(WindowMessage* message)
{
    // Loops because an SDL event may queue nothing, such as a mouse move. Events are fetched one
    // at a time and only when the queue is empty, so messages already posted are handed out first.
    while (!windowQueuePop(message)) {
        if (!SDL_WasInit(SDL_INIT_VIDEO) || !translateOneEvent())
            return false;
    }
    return true;
}

void windowShowCursor(bool show)
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool windowHasAttributeChoice()
{
    return true;
}

void* contextGetProcAddress(const char* name)
{
    return SDL_GL_GetProcAddress(name);
}

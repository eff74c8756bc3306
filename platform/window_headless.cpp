// Windows as EGL pbuffers on Mesa's surfaceless platform: no system events, only the
// messages the program posts, and a swap that is eglSwapBuffers. Lets tests and the
// capture tool run the shell without a display.
#include "platform/window_headless.h"
#include "platform/egl_display.h"
#include "platform/window.h"
#include "platform/window_queue.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <string>
#include <vector>

// Builds each window from an EGL pbuffer and its own context on one shared display, which the
// first windowCreate opens and later calls reuse. Creation picks a config, makes the surface and
// context, binds them to the calling thread and adds the window to a list of live ones. Messages
// come from the shared queue alone, and dispatch looks the window up in that list before it calls
// a procedure. The limits here let a caller force creation failures or a 5-6-5 format, so they
// must be set before windowCreate runs.
HeadlessLimits headlessLimits;
// Holds the last value given to windowShowCursor; there is no real cursor to change.
bool headlessCursorShown = true;

struct PlatformWindow {
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
    EGLConfig config = nullptr;
    WindowProc procedure = nullptr;
    std::string className;
    std::string title;
};

namespace
{

EGLDisplay display = EGL_NO_DISPLAY;
std::vector<PlatformWindow*> windows;

bool openDisplay()
{
    // A display that is already open is reused, so only the first successful call initializes EGL.
    if (display != EGL_NO_DISPLAY)
        return true;
    const EGLDisplay d = eglSurfacelessDisplay();
    if (d == EGL_NO_DISPLAY || !eglInitialize(d, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_API))
        return false;
    // Stored only after every step has succeeded, so a failed attempt leaves EGL_NO_DISPLAY and
    // the next windowCreate tries again.
    display = d;
    return true;
}

// eglChooseConfig treats sizes as minimums and sorts deeper buffers first, so an exact
// colour size is picked from the whole list.
EGLConfig chooseConfig(const WindowAttributes& a)
{
    // With maxSamples at 4, a request for 8 samples ends here, and windowCreate reports it as
    // NoPixelFormat.
    if (headlessLimits.failPixelFormat || a.samples > headlessLimits.maxSamples)
        return nullptr;
    // A 16-bit request gives 5-6-5 with no alpha asked for, and a 24-bit or 32-bit one gives
    // 8-8-8. The rgb565 limit forces the small format whatever was requested.
    const bool small = headlessLimits.rgb565 || a.colourBits < 24;
    const EGLint red = small ? 5 : 8, green = small ? 6 : 8, blue = small ? 5 : 8;
    const EGLint attribs[] = {
        EGL_SURFACE_TYPE,
        EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE,
        EGL_OPENGL_BIT,
        EGL_RED_SIZE,
        red,
        EGL_GREEN_SIZE,
        green,
        EGL_BLUE_SIZE,
        blue,
        EGL_ALPHA_SIZE,
        small ? 0 : a.alphaBits,
        EGL_DEPTH_SIZE,
        a.depthBits,
        EGL_STENCIL_SIZE,
        a.stencilBits,
        EGL_SAMPLE_BUFFERS,
        a.samples > 0 ? 1 : 0,
        EGL_SAMPLES,
        a.samples,
        EGL_NONE,
    };
    // The first call passes no array and only counts the matches; the second fills a vector of
    // that size.
    EGLint count = 0;
    if (!eglChooseConfig(display, attribs, nullptr, 0, &count) || count == 0)
        return nullptr;
    std::vector<EGLConfig> configs(count);
    eglChooseConfig(display, attribs, configs.data(), count, &count);
    for (EGLConfig c : configs) {
        EGLint r = 0, g = 0, b = 0;
        eglGetConfigAttrib(display, c, EGL_RED_SIZE, &r);
        eglGetConfigAttrib(display, c, EGL_GREEN_SIZE, &g);
        eglGetConfigAttrib(display, c, EGL_BLUE_SIZE, &b);
        // A 5-6-5 request can also match 8-8-8 configs, so all three channels must be equal before
        // a config is taken.
        if (r == red && g == green && b == blue)
            return c;
    }
    return nullptr;
}

} // namespace

PlatformWindow* windowCreate(const WindowDesc& desc, WindowFailure* failure)
{
    WindowFailure dummy;
    // Binding to a local when the caller passes null lets every path below write the reason
    // without a test.
    WindowFailure& fail = failure ? *failure : dummy;
    fail = WindowFailure::None;
    // The forced failure is tested first, so it does not even open the display.
    if (headlessLimits.failWindow || !openDisplay() || desc.width <= 0 || desc.height <= 0) {
        fail = WindowFailure::NoWindow;
        return nullptr;
    }
    EGLConfig config = chooseConfig(desc.attributes);
    if (!config) {
        fail = WindowFailure::NoPixelFormat;
        return nullptr;
    }
    const EGLint surfaceAttribs[] = {EGL_WIDTH, desc.width, EGL_HEIGHT, desc.height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttribs);
    if (surface == EGL_NO_SURFACE) {
        fail = WindowFailure::NoWindow;
        return nullptr;
    }
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, surface, surface, context)) {
        // Either the context was not made or it could not be bound; only in the second case is
        // there a context to destroy. The surface exists in both.
        if (context != EGL_NO_CONTEXT)
            eglDestroyContext(display, context);
        eglDestroySurface(display, surface);
        fail = WindowFailure::NoPixelFormat;
        return nullptr;
    }
    // Allocated once nothing in EGL can fail any more, so the error paths above have only EGL
    // handles to release.
    auto* w = new PlatformWindow;
    w->surface = surface;
    w->context = context;
    w->config = config;
    w->procedure = desc.procedure;
    w->className = desc.className ? desc.className : "";
    w->title = desc.title ? desc.title : "";
    windows.push_back(w);
    return w;
}

void windowDestroy(PlatformWindow* w)
{
    if (!w)
        return;
    // The procedure runs while the window is still listed and its context exists. Messages it
    // posts to this window are removed by the windowQueueForget that follows.
    if (w->procedure)
        w->procedure(w, WINDOW_DESTROY, 0, 0);
    windowQueueForget(w);
    std::erase(windows, w);
    // EGL puts off destroying a context that is still current, so it is released first.
    if (eglGetCurrentContext() == w->context)
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, w->context);
    eglDestroySurface(display, w->surface);
    delete w;
}

bool windowMakeCurrent(PlatformWindow* w)
{
    // Without a display nothing can be current: releasing counts as done, binding a window as
    // failed.
    if (display == EGL_NO_DISPLAY)
        return !w;
    if (!w)
        return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    return eglMakeCurrent(display, w->surface, w->surface, w->context);
}

void windowSwap(PlatformWindow* w)
{
    if (w)
        eglSwapBuffers(display, w->surface);
}

WindowFormat windowDescribeFormat(PlatformWindow* w)
{
    WindowFormat f{};
    if (!w)
        return f;
    // The values come from the stored config, so the window's context need not be current.
    eglGetConfigAttrib(display, w->config, EGL_RED_SIZE, &f.redBits);
    eglGetConfigAttrib(display, w->config, EGL_GREEN_SIZE, &f.greenBits);
    eglGetConfigAttrib(display, w->config, EGL_BLUE_SIZE, &f.blueBits);
    eglGetConfigAttrib(display, w->config, EGL_ALPHA_SIZE, &f.alphaBits);
    eglGetConfigAttrib(display, w->config, EGL_DEPTH_SIZE, &f.depthBits);
    eglGetConfigAttrib(display, w->config, EGL_SAMPLES, &f.samples);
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
    // The pointer is compared, not read, until it is found in the list, so a destroyed window
    // yields null and windowDispatch returns 0.
    return std::find(windows.begin(), windows.end(), w) != windows.end() ? w->procedure : nullptr;
}

bool windowPollMessage(WindowMessage* message)
{
    // Does not wait: an empty queue gives false at once and leaves the message as it was.
    return windowQueuePop(message);
}

void windowShowCursor(bool show)
{
    headlessCursorShown = show;
}

bool windowHasAttributeChoice()
{
    return headlessLimits.attributeChoice;
}

namespace
{
void (*displayLostHandler)(const char*) = nullptr;
} // namespace

void windowOnDisplayLost(void (*handler)(const char*))
{
    // Holds one handler; a later call replaces it and null removes it.
    displayLostHandler = handler;
}

void headlessLoseDisplay(const char* reason)
{
    // Calls the handler directly, before returning to the caller, not through the queue.
    if (displayLostHandler)
        displayLostHandler(reason);
}

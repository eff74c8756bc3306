// Windows as EGL pbuffers on Mesa's surfaceless platform: no system events, only the
// messages the program posts, and a swap that is eglSwapBuffers. Lets tests and the
// capture tool run the shell without a display.
#include "platform/window/window_headless.h"
#include "platform/common/gl_loader.h"
#include "platform/window/egl_display.h"
#include "platform/window/window_common.h"

#include <EGL/egl.h>

// Backs each window with an EGL pbuffer and context, and leaves registration and messages to the
// shared list and queue. Creation checks the limits, opens the display, chooses a configuration,
// makes the pbuffer current and registers the window last; destruction unregisters first and then
// releases the pbuffer. The display handle is opened by the first creation that needs it and
// reused by later calls. The limits are read at the time of each call, so changing them does not
// alter windows already made.
HeadlessLimits headlessLimits;
bool headlessCursorShown = true;

struct PlatformWindow {
    EglPbuffer pbuffer;
    EGLConfig config = nullptr;
    bool fullscreen = false; // on paper only: a pbuffer has no screen
};

namespace
{

EGLDisplay display = EGL_NO_DISPLAY;

bool openDisplay()
{
    // A failed open leaves the handle at EGL_NO_DISPLAY, so the next creation tries again.
    return display != EGL_NO_DISPLAY || headlessOpenDisplay(&display) == EglFailure::None;
}

EGLConfig chooseConfig(const WindowAttributes& a)
{
    if (headlessLimits.failPixelFormat || a.samples > headlessLimits.maxSamples)
        return nullptr;
    // A 16-bit request becomes 5-6-5 without an alpha minimum; 24 or 32 bits become 8-8-8 unless
    // rgb565 forces the small format.
    const bool small = headlessLimits.rgb565 || a.colourBits < 24;
    EglConfigRequest request;
    request.redBits = small ? 5 : 8;
    request.greenBits = small ? 6 : 8;
    request.blueBits = small ? 5 : 8;
    request.alphaBits = small ? 0 : a.alphaBits;
    request.depthBits = a.depthBits;
    request.stencilBits = a.stencilBits;
    request.samples = a.samples;
    return headlessChooseConfig(display, request);
}

} // namespace

PlatformWindow* windowCreate(const WindowDesc& desc, WindowFailure* failure)
{
    WindowFailure dummy;
    WindowFailure& fail = failure ? *failure : dummy;
    fail = WindowFailure::None;
    // failWindow is tested first, so a forced failure does not even open the display.
    if (headlessLimits.failWindow || !openDisplay() || desc.width <= 0 || desc.height <= 0) {
        fail = WindowFailure::NoWindow;
        return nullptr;
    }
    EGLConfig config = chooseConfig(desc.attributes);
    if (!config) {
        fail = WindowFailure::NoPixelFormat;
        return nullptr;
    }
    EglPbuffer pbuffer;
    const EglFailure made = headlessCreatePbuffer(display, config, desc.width, desc.height, &pbuffer);
    if (made != EglFailure::None) {
        // Only a missing surface counts as a missing window; a context that cannot be made or made
        // current is reported as NoPixelFormat.
        fail = made == EglFailure::NoSurface ? WindowFailure::NoWindow : WindowFailure::NoPixelFormat;
        return nullptr;
    }
    // A new context may come from another driver: fetched GL entry points are stale.
    glLoaderForget();
    auto* w = new PlatformWindow;
    w->pbuffer = pbuffer;
    w->config = config;
    w->fullscreen = desc.fullscreen;
    windowRegister(w, desc);
    return w;
}

void windowDestroy(PlatformWindow* w)
{
    if (!w)
        return;
    // Must come first: the procedure receives WINDOW_DESTROY while the window, its surface and its
    // context still exist.
    windowUnregister(w);
    headlessDestroyPbuffer(display, &w->pbuffer);
    delete w;
}

bool windowMakeCurrent(PlatformWindow* w)
{
    // Before a display is open no context of this backend can be current, so releasing succeeds
    // and making a window current fails.
    if (display == EGL_NO_DISPLAY)
        return !w;
    if (!w)
        return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    return eglMakeCurrent(display, w->pbuffer.surface, w->pbuffer.surface, w->pbuffer.context);
}

void windowSwap(PlatformWindow* w)
{
    if (w)
        eglSwapBuffers(display, w->pbuffer.surface);
}

WindowFormat windowDescribeFormat(PlatformWindow* w)
{
    WindowFormat f{};
    if (!w)
        return f;
    // Reads the stored configuration, not the current context, so the window need not be current.
    // Sizes may exceed the request: 16 depth bits asked for can come back as 24.
    eglGetConfigAttrib(display, w->config, EGL_RED_SIZE, &f.redBits);
    eglGetConfigAttrib(display, w->config, EGL_GREEN_SIZE, &f.greenBits);
    eglGetConfigAttrib(display, w->config, EGL_BLUE_SIZE, &f.blueBits);
    eglGetConfigAttrib(display, w->config, EGL_ALPHA_SIZE, &f.alphaBits);
    eglGetConfigAttrib(display, w->config, EGL_DEPTH_SIZE, &f.depthBits);
    eglGetConfigAttrib(display, w->config, EGL_SAMPLES, &f.samples);
    return f;
}

bool windowPollMessage(WindowMessage* message)
{
    return windowQueuePop(message);
}

void windowShowCursor(bool show)
{
    headlessCursorShown = show;
}

bool windowSetFullscreen(PlatformWindow* w, bool on)
{
    if (!w)
        return false;
    w->fullscreen = on;
    return true;
}

void windowSetVsync(bool)
{
    // A pbuffer has no display to wait for.
}

bool headlessWindowFullscreen(const PlatformWindow* w)
{
    return w && w->fullscreen;
}

bool windowHasAttributeChoice()
{
    return headlessLimits.attributeChoice;
}

void headlessLoseDisplay(const char* reason)
{
    // Without a handler nothing happens, and if the handler returns, so does this call; the
    // process is not ended here.
    windowReportDisplayLost(reason);
}

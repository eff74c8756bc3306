// The shared EGL half of the headless backend.
#include "platform/window/egl_display.h"

#include <EGL/eglext.h>

#include <vector>

// Opens the EGL display, picks a pbuffer configuration and builds a surface with a current context
// on it, in that order, since each step needs the result of the one before. No state is kept here:
// the caller holds the display, configuration and pbuffer and passes them back in. Output
// parameters are emptied first and filled only after the last step has succeeded, so a failed call
// leaves an empty value.
EglFailure headlessOpenDisplay(EGLDisplay* display)
{
    *display = EGL_NO_DISPLAY;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay d = EGL_NO_DISPLAY;
    // A missing entry point and a refused platform both leave d empty, so both go on to the
    // default display.
    if (getPlatformDisplay)
        d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d == EGL_NO_DISPLAY)
        d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (d == EGL_NO_DISPLAY)
        return EglFailure::NoDisplay;
    if (!eglInitialize(d, nullptr, nullptr))
        return EglFailure::NoInitialise;
    // EGL starts each thread on OpenGL ES, so without this bind eglCreateContext would be asked
    // for an ES context.
    if (!eglBindAPI(EGL_OPENGL_API))
        return EglFailure::NoDesktopGL;
    *display = d;
    return EglFailure::None;
}

EGLConfig headlessChooseConfig(EGLDisplay display, const EglConfigRequest& r)
{
    // clang-format off
    const EGLint attribs[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_RED_SIZE, r.redBits, EGL_GREEN_SIZE, r.greenBits, EGL_BLUE_SIZE, r.blueBits,
        EGL_ALPHA_SIZE, r.alphaBits,
        EGL_DEPTH_SIZE, r.depthBits,
        EGL_STENCIL_SIZE, r.stencilBits,
        EGL_SAMPLE_BUFFERS, r.samples > 0 ? 1 : 0,
        EGL_SAMPLES, r.samples,
        EGL_NONE,
    };
    // clang-format on
    EGLint count = 0;
    // With a null array the call only counts the matches. Finding none still counts as success in
    // EGL, hence the separate test for zero.
    if (display == EGL_NO_DISPLAY || !eglChooseConfig(display, attribs, nullptr, 0, &count) || count == 0)
        return nullptr;
    std::vector<EGLConfig> configs(count);
    if (!eglChooseConfig(display, attribs, configs.data(), count, &count))
        return nullptr;
    configs.resize(count);
    for (EGLConfig c : configs) {
        EGLint red = 0, green = 0, blue = 0;
        eglGetConfigAttrib(display, c, EGL_RED_SIZE, &red);
        eglGetConfigAttrib(display, c, EGL_GREEN_SIZE, &green);
        eglGetConfigAttrib(display, c, EGL_BLUE_SIZE, &blue);
        // For a 5-6-5 request EGL also returns 8-8-8 configurations, sorted ahead; they are
        // skipped here until red, green and blue are 5, 6 and 5. The other sizes were already
        // checked as minimums.
        if (red == r.redBits && green == r.greenBits && blue == r.blueBits)
            return c;
    }
    return nullptr;
}

EglFailure headlessCreatePbuffer(EGLDisplay display, EGLConfig config, int width, int height, EglPbuffer* pbuffer)
{
    *pbuffer = EglPbuffer{};
    const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EglPbuffer made;
    made.surface = eglCreatePbufferSurface(display, config, surfaceAttribs);
    if (made.surface == EGL_NO_SURFACE)
        return EglFailure::NoSurface;
    made.context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    EglFailure failure = EglFailure::None;
    if (made.context == EGL_NO_CONTEXT)
        failure = EglFailure::NoContext;
    else if (!eglMakeCurrent(display, made.surface, made.surface, made.context))
        failure = EglFailure::NoMakeCurrent;
    if (failure != EglFailure::None) {
        // After a failed context only the surface exists, after a failed make-current both do; the
        // destroy function skips an empty half, so one call covers both cases.
        headlessDestroyPbuffer(display, &made);
        return failure;
    }
    *pbuffer = made;
    return EglFailure::None;
}

void headlessDestroyPbuffer(EGLDisplay display, EglPbuffer* pbuffer)
{
    if (pbuffer->context != EGL_NO_CONTEXT) {
        // EGL only marks a current context for deletion and keeps it alive until it is released,
        // so it is released first.
        if (eglGetCurrentContext() == pbuffer->context)
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, pbuffer->context);
    }
    if (pbuffer->surface != EGL_NO_SURFACE)
        eglDestroySurface(display, pbuffer->surface);
    *pbuffer = EglPbuffer{};
}

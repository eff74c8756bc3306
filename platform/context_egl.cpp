// Headless GL through EGL: Mesa's surfaceless platform, a pbuffer the size of the screen,
// a desktop GL compatibility context. Serves the tests and the capture tool.
#include "platform/context.h"
#include "platform/egl_display.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>

// Builds an off-screen GL context step by step: display, configuration, pbuffer, context, then
// making it current. The handles start at EGL's "none" values, so headlessContextDestroy can take
// down a half-built object, and the failure paths of headlessContextCreate rely on that. The
// caller owns the returned object and ends it with headlessContextDestroy.
struct HeadlessContext {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
};

namespace {

// Frees c, so the caller must return without touching it again. The message comes back so that
// cleanup and error report fit in one statement.
const char* fail(HeadlessContext* c, const char* message)
{
    headlessContextDestroy(c);
    return message;
}

} // namespace

HeadlessContext* headlessContextCreate(const HeadlessContextDesc& desc, const char** error)
{
    const char* dummy = nullptr;
    // Binds to the caller's pointer or to the local dummy, so the failure paths can assign without
    // testing error each time. On success nothing is written to it.
    const char*& err = error ? *error : dummy;
    auto* c = new HeadlessContext;

    c->display = eglSurfacelessDisplay();
    if (c->display == EGL_NO_DISPLAY) {
        err = fail(c, "no EGL display (is libgl1-mesa-dri installed?)");
        return nullptr;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(c->display, &major, &minor)) {
        // Clearing the display makes headlessContextDestroy skip its EGL calls, which need an
        // initialised display.
        c->display = EGL_NO_DISPLAY;
        err = fail(c, "EGL could not be initialised (is libgl1-mesa-dri installed?)");
        return nullptr;
    }
    // EGL creates contexts for the currently bound API, and that is OpenGL ES by default, so this
    // must come before eglCreateContext.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        err = fail(c, "EGL has no desktop OpenGL API");
        return nullptr;
    }

    // Sizes here are minimums, not exact values. With samples = 4 the list asks for 1 sample
    // buffer of 4 samples; with 0 it asks for neither.
    const EGLint configAttribs[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
        EGL_ALPHA_SIZE, desc.alphaBits,
        EGL_DEPTH_SIZE, desc.depthBits,
        EGL_STENCIL_SIZE, 0,
        EGL_SAMPLE_BUFFERS, desc.samples > 0 ? 1 : 0,
        EGL_SAMPLES, desc.samples,
        EGL_NONE,
    };
    EGLConfig config = nullptr;
    EGLint count = 0;
    // The call also succeeds when nothing matches, so the count has to be checked as well.
    if (!eglChooseConfig(c->display, configAttribs, &config, 1, &count) || count == 0) {
        err = fail(c, desc.samples > 0 ? "EGL offers no multisampled RGBA8 pbuffer configuration"
                                       : "EGL offers no RGBA8 pbuffer configuration");
        return nullptr;
    }

    const EGLint surfaceAttribs[] = {EGL_WIDTH, desc.width, EGL_HEIGHT, desc.height, EGL_NONE};
    c->surface = eglCreatePbufferSurface(c->display, config, surfaceAttribs);
    if (c->surface == EGL_NO_SURFACE) {
        err = fail(c, "EGL could not create a pbuffer of that size");
        return nullptr;
    }
    c->context = eglCreateContext(c->display, config, EGL_NO_CONTEXT, nullptr);
    if (c->context == EGL_NO_CONTEXT) {
        err = fail(c, "EGL could not create a desktop OpenGL context");
        return nullptr;
    }
    if (!eglMakeCurrent(c->display, c->surface, c->surface, c->context)) {
        err = fail(c, "EGL could not make the context current");
        return nullptr;
    }
    return c;
}

void headlessContextDestroy(HeadlessContext* c)
{
    if (!c)
        return;
    if (c->display != EGL_NO_DISPLAY) {
        // A context or surface that is still current is only marked for deletion, so it is
        // released first and then destroyed.
        eglMakeCurrent(c->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (c->context != EGL_NO_CONTEXT)
            eglDestroyContext(c->display, c->context);
        if (c->surface != EGL_NO_SURFACE)
            eglDestroySurface(c->display, c->surface);
        // The display stays initialised: Mesa shares it process-wide, and terminating it
        // under another live context would pull that context's resources away.
    }
    delete c;
}

bool headlessContextMakeCurrent(HeadlessContext* c)
{
    return c && eglMakeCurrent(c->display, c->surface, c->surface, c->context);
}

// EGL defines the swap as having no effect on a pbuffer, so the picture stays readable where it
// was drawn.
void headlessContextSwap(HeadlessContext* c)
{
    if (c)
        eglSwapBuffers(c->display, c->surface);
}

void* contextGetProcAddress(const char* name)
{
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

EGLDisplay eglSurfacelessDisplay()
{
    // The extension function is looked up by name because it may be absent; the default display is
    // then the fallback, as it is when the surfaceless platform yields no display.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = EGL_NO_DISPLAY;
    if (getPlatformDisplay)
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY)
        display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    return display;
}

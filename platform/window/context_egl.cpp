// Headless GL through EGL: Mesa's surfaceless platform, a pbuffer the size of the screen,
// a desktop GL compatibility context. Serves the tests and the capture tool.
#include "platform/common/gl_loader.h"
#include "platform/window/context.h"
#include "platform/window/egl_display.h"

#include <EGL/egl.h>

// Builds an off-screen GL context in steps, each run only if the one before it succeeded: open the
// display, choose a config, create the pbuffer. The first failure is carried as an EglFailure and
// becomes text for the caller at the end. On success the display and pbuffer travel together in
// one heap object, which the caller owns until headlessContextDestroy.
struct HeadlessContext {
    EGLDisplay display = EGL_NO_DISPLAY;
    EglPbuffer pbuffer;
};

namespace
{

// Returns string literals, so the caller may keep the pointer and must not free it.
// EglFailure::None gives null.
const char* failureText(EglFailure failure, const HeadlessContextDesc& desc)
{
    switch (failure) {
    case EglFailure::NoDisplay:
        return "no EGL display (is libgl1-mesa-dri installed?)";
    case EglFailure::NoInitialise:
        return "EGL could not be initialised (is libgl1-mesa-dri installed?)";
    case EglFailure::NoDesktopGL:
        return "EGL has no desktop OpenGL API";
    case EglFailure::NoConfig:
        // With samples = 4 the message blames multisampling; with 0 it names the plain format.
        return desc.samples > 0 ? "EGL offers no multisampled RGBA8 pbuffer configuration"
                                : "EGL offers no RGBA8 pbuffer configuration";
    case EglFailure::NoSurface:
        return "EGL could not create a pbuffer of that size";
    case EglFailure::NoContext:
        return "EGL could not create a desktop OpenGL context";
    case EglFailure::NoMakeCurrent:
        return "EGL could not make the context current";
    case EglFailure::None:
        break;
    }
    return nullptr;
}

} // namespace

HeadlessContext* headlessContextCreate(const HeadlessContextDesc& desc, const char** error)
{
    EGLDisplay display = EGL_NO_DISPLAY;
    EglFailure failure = headlessOpenDisplay(&display);
    EglPbuffer pbuffer;
    if (failure == EglFailure::None) {
        EglConfigRequest request;
        request.alphaBits = desc.alphaBits;
        request.depthBits = desc.depthBits;
        request.samples = desc.samples;
        EGLConfig config = headlessChooseConfig(display, request);
        // A null config becomes NoConfig here, so the check below covers every step.
        failure =
            config ? headlessCreatePbuffer(display, config, desc.width, desc.height, &pbuffer) : EglFailure::NoConfig;
    }
    if (failure != EglFailure::None) {
        if (error)
            *error = failureText(failure, desc);
        return nullptr;
    }
    // A new context may come from another driver: fetched GL entry points are stale.
    glLoaderForget();
    return new HeadlessContext{display, pbuffer};
}

void headlessContextDestroy(HeadlessContext* c)
{
    if (!c)
        return;
    // Needs the handles stored in the object, so it comes before the delete.
    headlessDestroyPbuffer(c->display, &c->pbuffer);
    delete c;
}

bool headlessContextMakeCurrent(HeadlessContext* c)
{
    // The one surface serves for both drawing and reading; a null context gives false.
    return c && eglMakeCurrent(c->display, c->pbuffer.surface, c->pbuffer.surface, c->pbuffer.context);
}

void headlessContextSwap(HeadlessContext* c)
{
    if (c)
        eglSwapBuffers(c->display, c->pbuffer.surface);
}

void* contextGetProcAddress(const char* name)
{
    // The caller must cast the result back to the entry point's real signature before calling it.
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

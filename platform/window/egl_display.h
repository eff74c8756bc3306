// The EGL half the headless context and the headless window share: Mesa's surfaceless
// display, the choice of a pbuffer configuration, and a pbuffer with a desktop GL context
// on it. Only the headless backend links EGL.
#pragma once

#include <EGL/egl.h>

// The step that failed, so each caller can word its own message.
enum class EglFailure { None, NoDisplay, NoInitialise, NoDesktopGL, NoConfig, NoSurface, NoContext, NoMakeCurrent };

// Mesa's surfaceless platform, or the default display where that extension is missing,
// initialised and with desktop OpenGL bound for this thread. Mesa shares the display
// process-wide, so it is opened again cheaply and never terminated. On failure stores
// EGL_NO_DISPLAY.
EglFailure headlessOpenDisplay(EGLDisplay* display);

// Colour sizes are exact; alpha, depth, stencil and samples are minimums.
struct EglConfigRequest {
    int redBits = 8, greenBits = 8, blueBits = 8;
    int alphaBits = 8;
    int depthBits = 16;
    int stencilBits = 0;
    int samples = 0; // 0 = single-sampled
};

// The first pbuffer configuration, in EGL's order, that meets the request; null when none
// does. eglChooseConfig treats colour sizes as minimums and sorts deeper buffers first, so
// the exact colour size is picked from the whole list.
EGLConfig headlessChooseConfig(EGLDisplay display, const EglConfigRequest& request);

struct EglPbuffer {
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
};

// A width x height pbuffer with a desktop GL context of the configuration, made current.
// On failure nothing is left behind and the pbuffer stays empty.
EglFailure headlessCreatePbuffer(EGLDisplay display, EGLConfig config, int width, int height, EglPbuffer* pbuffer);

// Releases the context first when it is the current one, then destroys both halves.
void headlessDestroyPbuffer(EGLDisplay display, EglPbuffer* pbuffer);

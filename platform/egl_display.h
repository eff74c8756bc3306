// The EGL display both headless users share: Mesa's surfaceless platform, or the default
// display where that extension is missing. Not initialised; the caller does that.
#pragma once

#include <EGL/egl.h>

EGLDisplay eglSurfacelessDisplay();

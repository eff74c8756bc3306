// The engine's view of OpenGL: the 1.x API and GLU, plus the entry points that are
// fetched from the driver at run time (after a context exists) and called through
// pointers. The macros below route the usual names to those pointers, so engine code
// writes glActiveTextureARB(...) as usual.
#pragma once

#include "platform/common/gl_loader.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

// The engine's group of the fetched functions (platform/common/gl_loader.h lists them all).
#define glTexImage3D glFunctions.glTexImage3D
#define glMultiTexCoord2fARB glFunctions.glMultiTexCoord2fARB
#define glActiveTextureARB glFunctions.glActiveTextureARB
#define glClientActiveTextureARB glFunctions.glClientActiveTextureARB

// Fetches one entry point by name from the current context; null when missing.
void* plixGetProcAddress(const char* name);

// Fetches every entry point of the list. Returns the number of the engine's that are
// missing.
int plixLoadEntryPoints();

// 1 when the current context's extension string (or extensionStringOverride, the test
// seam) holds name as a whole word, else 0.
int plixHasExtension(const char* name);

// The name of a GL error code for messages ("GL_OUT_OF_MEMORY", ...).
const char* glErrorName(GLenum error);

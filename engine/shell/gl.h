// The engine's view of OpenGL: the 1.x API and GLU, plus the entry points that are
// fetched from the driver at run time (after a context exists) and called through
// pointers. The macros below route the usual names to those pointers, so engine code
// writes glActiveTextureARB(...) as usual.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glext.h>

// type, name: one line per fetched entry point.
#define PLIX_GL_ENTRY_POINTS(X)                             \
    X(PFNGLTEXIMAGE3DPROC, glTexImage3D)                    \
    X(PFNGLMULTITEXCOORD2FARBPROC, glMultiTexCoord2fARB)    \
    X(PFNGLACTIVETEXTUREARBPROC, glActiveTextureARB)        \
    X(PFNGLCLIENTACTIVETEXTUREARBPROC, glClientActiveTextureARB)

#define PLIX_DECLARE_ENTRY_POINT(type, name) extern type plix_##name;
PLIX_GL_ENTRY_POINTS(PLIX_DECLARE_ENTRY_POINT)
#undef PLIX_DECLARE_ENTRY_POINT

#define glTexImage3D plix_glTexImage3D
#define glMultiTexCoord2fARB plix_glMultiTexCoord2fARB
#define glActiveTextureARB plix_glActiveTextureARB
#define glClientActiveTextureARB plix_glClientActiveTextureARB

// Fetches one entry point by name from the current context; null when missing.
void* plixGetProcAddress(const char* name);

// Fetches every entry point of the list above. Returns the number that are missing.
int plixLoadEntryPoints();

// 1 when the current context's extension string holds name as a whole word, else 0.
int plixHasExtension(const char* name);

// Test seam: when set, plixHasExtension searches this string instead of the driver's.
extern const char* extensionStringOverride;

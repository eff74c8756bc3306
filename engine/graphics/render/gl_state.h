// The one owner of the GL's fixed-function state switches: capability enables, blend
// factors, depth function and mask, the culled face and the alpha test. Every engine pass
// sets them here; the helper remembers what it last set and leaves out a call that would
// change nothing.
//
// The memory is only right while nobody else changes that state. So:
//  - attribute pushes and pops go through pushStateAttrib / popStateAttrib, which keep a
//    copy of the memory beside the GL's stack and restore the groups the GL restores;
//  - a new or re-made context is followed by resetGLState(), and code that sets these
//    states on the GL directly (a test, a benchmark's raw floor) by forgetGLState(): the
//    next request of every state then goes to the GL again;
//  - nothing here is called while a display list is being compiled.
// Enables that belong to a texture unit (GL_TEXTURE_1D/2D, coordinate generation) depend
// on the active unit, which the shader runtime also switches; they are passed straight on,
// never skipped. Client-array enables (glEnableClientState) are not this helper's: they
// sit on the client stack and are set next to the array pointers they go with.
#pragma once

#include "engine/base/gl.h"

void enableCap(GLenum cap);
void disableCap(GLenum cap);
void setCap(GLenum cap, bool on);
void setBlendFunc(GLenum source, GLenum destination);
void setDepthFunc(GLenum function);
void setDepthMask(bool write);
void setCullFace(GLenum face);
void setAlphaFunc(GLenum function, GLfloat reference);

// glPushAttrib / glPopAttrib with the helper's memory pushed and restored alongside.
void pushStateAttrib(GLbitfield mask);
void popStateAttrib();

// Forgets every state set so far, the pushed copies too, after the state was changed
// behind the helper's back; pushes already made still pair with their pops.
void forgetGLState();
// For a newly current context: nothing known and nothing pushed.
void resetGLState();

// Whether a call that changes nothing is left out (the default) or issued anyway; the
// memory is kept either way, so the switch can be flipped at any time.
void setGLStateSkipping(bool skip);

// What the helper did since the last reset: calls sent to the GL, calls left out, and the
// per-unit enables passed on unchecked (also sent). Pushes and pops count as sent.
struct GLStateCounts {
    long sent = 0;
    long skipped = 0;
    long unchecked = 0;
};
GLStateCounts glStateCounts();
void resetGLStateCounts();

// glDrawElements interposed for DrawRecorder; see draw_recorder.h.
#include "tests/demo/draw_recorder.h"

#include "engine/base/gl.h"

#include <dlfcn.h>

namespace
{
// Set for a recorder's lifetime and not owned; while it is null, draws are forwarded uncounted.
DrawRecorder* active = nullptr;
}

DrawRecorder::DrawRecorder()
{
    active = this;
}

DrawRecorder::~DrawRecorder()
{
    active = nullptr;
}

extern "C" void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    using Entry = void (*)(GLenum, GLsizei, GLenum, const void*);
    // RTLD_NEXT skips this definition, which a plain lookup could return and so recurse without
    // end; the static keeps the result of the first call.
    static const Entry library = reinterpret_cast<Entry>(dlsym(RTLD_NEXT, "glDrawElements"));
    if (active)
        active->counts.push_back(count);
    library(mode, count, type, indices);
}

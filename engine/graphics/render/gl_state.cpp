// The state memory: one entry per switch the engine uses, each either unknown or the
// value last sent. A pop restores an entry from its pushed copy when the pushed mask holds
// a group the GL restores it with, and keeps it otherwise, as the GL does.
//
// Mesa (22.3 measured) restores a group at a pop only when it changed "since the push",
// and a push made in between resets that record: a switch changed inside an inner push
// whose mask leaves its group out is not brought back by the outer pop, against the
// GL's rule. So at the pop of a level that had pushes inside it, an entry whose pushed
// copy and present value differ becomes unknown; the GL holds one or the other.
#include "engine/graphics/render/gl_state.h"

#include <array>
#include <iterator>
#include <optional>
#include <utility>

namespace
{

struct TrackedCap {
    GLenum cap;
    GLbitfield group; // the attribute group besides GL_ENABLE_BIT that holds it
};

// The capabilities the engine switches that are not per texture unit.
constexpr TrackedCap kTrackedCaps[] = {
    {GL_ALPHA_TEST, GL_COLOR_BUFFER_BIT},
    {GL_BLEND, GL_COLOR_BUFFER_BIT},
    {GL_DITHER, GL_COLOR_BUFFER_BIT},
    {GL_INDEX_LOGIC_OP, GL_COLOR_BUFFER_BIT},
    {GL_COLOR_LOGIC_OP, GL_COLOR_BUFFER_BIT},
    {GL_CULL_FACE, GL_POLYGON_BIT},
    {GL_POLYGON_SMOOTH, GL_POLYGON_BIT},
    {GL_DEPTH_TEST, GL_DEPTH_BUFFER_BIT},
    {GL_FOG, GL_FOG_BIT},
    {GL_LIGHTING, GL_LIGHTING_BIT},
    {GL_COLOR_MATERIAL, GL_LIGHTING_BIT},
    {GL_NORMALIZE, GL_TRANSFORM_BIT},
    {GL_CLIP_PLANE0, GL_TRANSFORM_BIT},
    {GL_CLIP_PLANE1, GL_TRANSFORM_BIT},
    {GL_CLIP_PLANE2, GL_TRANSFORM_BIT},
    {GL_CLIP_PLANE3, GL_TRANSFORM_BIT},
    {GL_CLIP_PLANE4, GL_TRANSFORM_BIT},
    {GL_CLIP_PLANE5, GL_TRANSFORM_BIT},
    {GL_AUTO_NORMAL, GL_EVAL_BIT},
    {GL_LINE_SMOOTH, GL_LINE_BIT},
    {GL_LINE_STIPPLE, GL_LINE_BIT},
    {GL_POINT_SMOOTH, GL_POINT_BIT},
    {GL_SCISSOR_TEST, GL_SCISSOR_BIT},
    {GL_STENCIL_TEST, GL_STENCIL_BUFFER_BIT},
    {GL_MULTISAMPLE_ARB, GL_MULTISAMPLE_BIT_ARB},
};
constexpr int kTrackedCount = static_cast<int>(std::size(kTrackedCaps));

struct Memory {
    std::array<std::optional<bool>, kTrackedCount> caps;
    std::optional<std::pair<GLenum, GLenum>> blend;
    std::optional<GLenum> depthFunc;
    std::optional<bool> depthMask;
    std::optional<GLenum> cullFace;
    std::optional<std::pair<GLenum, GLfloat>> alpha;
};

// The GL guarantees 16 attribute levels. Pushes beyond that are not copied, and once one
// is popped the helper no longer knows which level the GL pops next (it may have refused
// the push): from then on every pop forgets everything.
constexpr int kStackDepth = 16;

struct Pushed {
    GLbitfield mask;
    Memory memory;
    bool nested; // another push was made while this one was open
};

Memory memory;
std::array<Pushed, kStackDepth> stack;
int depth = 0;
int uncopied = 0;
bool skipping = true;
GLStateCounts counts;

int trackedIndex(GLenum cap)
{
    for (int i = 0; i < kTrackedCount; ++i)
        if (kTrackedCaps[i].cap == cap)
            return i;
    return -1;
}

// True when the call must go to the GL; records the value either way.
template <typename T> bool changes(std::optional<T>& entry, const T& value)
{
    const bool same = entry && *entry == value;
    entry = value;
    if (same && skipping) {
        ++counts.skipped;
        return false;
    }
    ++counts.sent;
    return true;
}

// Entry after a pop whose mask holds (restored) or leaves out one of the entry's groups.
template <typename T> void restore(std::optional<T>& entry, const std::optional<T>& saved, bool restored, bool nested)
{
    if (!restored)
        return;
    if (!nested)
        entry = saved;
    else if (!(entry && saved && *entry == *saved))
        entry.reset();
}

} // namespace

void setCap(GLenum cap, bool on)
{
    const int i = trackedIndex(cap);
    if (i < 0) {
        ++counts.unchecked;
    } else if (!changes(memory.caps[i], on)) {
        return;
    }
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

void enableCap(GLenum cap)
{
    setCap(cap, true);
}

void disableCap(GLenum cap)
{
    setCap(cap, false);
}

void setBlendFunc(GLenum source, GLenum destination)
{
    if (changes(memory.blend, std::pair{source, destination}))
        glBlendFunc(source, destination);
}

void setDepthFunc(GLenum function)
{
    if (changes(memory.depthFunc, function))
        glDepthFunc(function);
}

void setDepthMask(bool write)
{
    if (changes(memory.depthMask, write))
        glDepthMask(write ? GL_TRUE : GL_FALSE);
}

void setCullFace(GLenum face)
{
    if (changes(memory.cullFace, face))
        glCullFace(face);
}

void setAlphaFunc(GLenum function, GLfloat reference)
{
    if (changes(memory.alpha, std::pair{function, reference}))
        glAlphaFunc(function, reference);
}

void pushStateAttrib(GLbitfield mask)
{
    ++counts.sent;
    glPushAttrib(mask);
    if (depth > 0)
        stack[depth - 1].nested = true;
    if (depth < kStackDepth && uncopied == 0)
        stack[depth++] = {mask, memory, false};
    else
        ++uncopied;
}

void popStateAttrib()
{
    ++counts.sent;
    glPopAttrib();
    if (uncopied > 0) {
        --uncopied;
        forgetGLState();
        for (int i = 0; i < depth; ++i)
            stack[i].mask = ~GLbitfield{0};
        return;
    }
    if (depth == 0) // the GL refuses the pop and changes nothing
        return;
    const Pushed& pushed = stack[--depth];
    const GLbitfield mask = pushed.mask;
    const bool nested = pushed.nested;
    const Memory& saved = pushed.memory;
    for (int i = 0; i < kTrackedCount; ++i)
        restore(memory.caps[i], saved.caps[i], (mask & (GL_ENABLE_BIT | kTrackedCaps[i].group)) != 0, nested);
    restore(memory.blend, saved.blend, (mask & GL_COLOR_BUFFER_BIT) != 0, nested);
    restore(memory.alpha, saved.alpha, (mask & GL_COLOR_BUFFER_BIT) != 0, nested);
    restore(memory.depthFunc, saved.depthFunc, (mask & GL_DEPTH_BUFFER_BIT) != 0, nested);
    restore(memory.depthMask, saved.depthMask, (mask & GL_DEPTH_BUFFER_BIT) != 0, nested);
    restore(memory.cullFace, saved.cullFace, (mask & GL_POLYGON_BIT) != 0, nested);
}

void forgetGLState()
{
    memory = Memory{};
    for (int i = 0; i < depth; ++i)
        stack[i].memory = Memory{};
}

void resetGLState()
{
    memory = Memory{};
    depth = 0;
    uncopied = 0;
}

void setGLStateSkipping(bool skip)
{
    skipping = skip;
}

GLStateCounts glStateCounts()
{
    return counts;
}

void resetGLStateCounts()
{
    counts = GLStateCounts{};
}

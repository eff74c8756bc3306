// The scratch arena: a 32 MiB static block and a single top pointer. Allocation aligns
// the top and adds the size; release moves the top back to a mark. No headers, no locks:
// only the frame loop's thread uses it, and callers nest their marks like a stack.
#include "engine/base/scratch.h"

#include "engine/base/fatal.h"

#include <cstddef>
#include <cstdint>

namespace
{

constexpr uintptr_t kAlignment = 16;

alignas(kAlignment) unsigned char arena[kScratchSize];
unsigned char* top = arena;

unsigned char* arenaEnd()
{
    return arena + kScratchSize;
}

} // namespace

void* tempmalloc(uint32_t size)
{
    // The aligned top is kept even when the request then fails. The block's size is a
    // multiple of 16, so aligning never carries the top past the end.
    const size_t offset = static_cast<size_t>(top - arena);
    top = arena + ((offset + kAlignment - 1) & ~(kAlignment - 1));
    const size_t available = static_cast<size_t>(arenaEnd() - top);
    if (available < size) {
        plixFatal("out of tempmalloc");
        return nullptr;
    }
    unsigned char* block = top;
    top += size;
    return block;
}

void tmpfree(void* mark)
{
    unsigned char* target = static_cast<unsigned char*>(mark);
    // Compare as addresses: the mark may come from anywhere, null included.
    const uintptr_t at = reinterpret_cast<uintptr_t>(target);
    const uintptr_t start = reinterpret_cast<uintptr_t>(arena);
    const uintptr_t end = reinterpret_cast<uintptr_t>(arenaEnd());
    if (at < start || at > end) {
        // Not a mark of this arena at all: moving the top there would hand out memory
        // that is not ours, so the top stays where it is.
        plixFatal("tmpfree error");
        return;
    }
    if (at > reinterpret_cast<uintptr_t>(top))
        plixFatal("tmpfree error");
    top = target;
}

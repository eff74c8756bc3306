// The fetched GL entry points and the extension test.
#include "engine/shell/gl.h"

#include "platform/context.h"

#include <cstring>

#define PLIX_DEFINE_ENTRY_POINT(type, name) type plix_##name = nullptr;
PLIX_GL_ENTRY_POINTS(PLIX_DEFINE_ENTRY_POINT)
#undef PLIX_DEFINE_ENTRY_POINT

const char* extensionStringOverride = nullptr;

void* plixGetProcAddress(const char* name)
{
    return contextGetProcAddress(name);
}

int plixLoadEntryPoints()
{
    int missing = 0;
#define PLIX_LOAD_ENTRY_POINT(type, name)                                   \
    plix_##name = reinterpret_cast<type>(plixGetProcAddress(#name));        \
    missing += plix_##name == nullptr;
    PLIX_GL_ENTRY_POINTS(PLIX_LOAD_ENTRY_POINT)
#undef PLIX_LOAD_ENTRY_POINT
    return missing;
}

int plixHasExtension(const char* name)
{
    const char* all = extensionStringOverride
                          ? extensionStringOverride
                          : reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!all || !name)
        return 0;
    const size_t length = std::strlen(name);
    for (const char* p = all; *p;) {
        const size_t word = std::strcspn(p, " ");
        if (word == length && std::strncmp(p, name, length) == 0)
            return 1;
        p += word;
        if (*p == ' ')
            ++p;
    }
    return 0;
}

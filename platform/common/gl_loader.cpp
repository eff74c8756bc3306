// The fetched GL functions and the extension search.
#include "platform/common/gl_loader.h"

#include <cstring>

// Fills one table of GL function pointers through a lookup the caller supplies, and answers
// questions about extensions. The fetched flag decides whether glLoaderReady fills the table again
// or answers from the counts of the last fetch. glLoaderForget clears only that flag, so the old
// pointers stay in the table until the next fetch.
GLFunctions glFunctions;
const char* extensionStringOverride = nullptr;

namespace
{

bool fetched = false;
int fetches = 0;
int missing[2] = {};

int groupIndex(GLGroup group)
{
    return group == GLGroup::Engine ? 0 : 1;
}

} // namespace

int glLoaderFetch(GLGroup group, GLProcLookup lookup)
{
    // Both groups are counted in the same pass, so a later query for the other group needs no
    // fetch. If only glTexImage3D is absent, missing becomes {1, 0}: Engine is not ready, Shader
    // is.
    missing[0] = missing[1] = 0;
#define GL_LOADER_FETCH(group, type, name)                                                                             \
    glFunctions.name = reinterpret_cast<type>(lookup(#name));                                                          \
    missing[groupIndex(GLGroup::group)] += glFunctions.name == nullptr;
    GL_LOADED_FUNCTIONS(GL_LOADER_FETCH)
#undef GL_LOADER_FETCH
    fetched = true;
    ++fetches;
    return missing[groupIndex(group)];
}

bool glLoaderReady(GLGroup group, GLProcLookup lookup)
{
    if (!fetched)
        glLoaderFetch(group, lookup);
    return missing[groupIndex(group)] == 0;
}

void glLoaderForget()
{
    fetched = false;
}

int glLoaderFetchCount()
{
    return fetches;
}

const char* glExtensionString()
{
    return extensionStringOverride ? extensionStringOverride
                                   : reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
}

bool glExtensionListHas(const char* list, const char* name)
{
    // Whole words are compared: in "GL_ARB_foo_bar GL_ARB_foo" the name GL_ARB_foo skips the first
    // word (14 characters against 10) and matches the second.
    if (!list || !name)
        return false;
    const size_t length = std::strlen(name);
    for (const char* p = list; *p;) {
        const size_t word = std::strcspn(p, " ");
        if (word == length && std::strncmp(p, name, length) == 0)
            return true;
        p += word;
        if (*p == ' ')
            ++p;
    }
    return false;
}

bool glHasExtension(const char* name)
{
    return glExtensionListHas(glExtensionString(), name);
}

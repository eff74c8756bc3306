// The engine's entry points and extension test, on the platform's one loader.
#include "engine/shell/gl.h"

#include "platform/context.h"

void* plixGetProcAddress(const char* name)
{
    return contextGetProcAddress(name);
}

int plixLoadEntryPoints()
{
    return glLoaderFetch(GLGroup::Engine, contextGetProcAddress);
}

int plixHasExtension(const char* name)
{
    return glHasExtension(name) ? 1 : 0;
}

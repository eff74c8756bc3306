// The engine's entry points and extension test, on the platform's one loader.
#include "engine/base/gl.h"

#include "platform/window/context.h"

void* plixGetProcAddress(const char* name)
{
    return contextGetProcAddress(name);
}

int plixLoadEntryPoints()
{
    // Looks names up the same way as plixGetProcAddress, so a context must be current first; zero
    // means the engine's group is complete.
    return glLoaderFetch(GLGroup::Engine, contextGetProcAddress);
}

int plixHasExtension(const char* name)
{
    return glHasExtension(name) ? 1 : 0;
}

const char* glErrorName(GLenum error)
{
    switch (error) {
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION";
    case GL_OUT_OF_MEMORY:
        return "GL_OUT_OF_MEMORY";
    // Stack errors such as GL_STACK_OVERFLOW, and GL_NO_ERROR too, end here, so the result is
    // never null.
    default:
        return "GL error";
    }
}

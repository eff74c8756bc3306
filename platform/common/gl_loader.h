// The GL functions fetched from the driver at run time, for every user in the program:
// one list, one table, fetched once per context. Beside them the extension string, with
// its test override, and the whole-word search in it.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

// Who needs a function: the engine's renderer or the shader runtime. A group's users
// check that none of its functions is missing.
enum class GLGroup { Engine, Shader };

// group, type, name: one line per fetched function.
#define GL_LOADED_FUNCTIONS(X)                                                                                         \
    X(Engine, PFNGLTEXIMAGE3DPROC, glTexImage3D)                                                                       \
    X(Engine, PFNGLMULTITEXCOORD2FARBPROC, glMultiTexCoord2fARB)                                                       \
    X(Engine, PFNGLACTIVETEXTUREARBPROC, glActiveTextureARB)                                                           \
    X(Engine, PFNGLCLIENTACTIVETEXTUREARBPROC, glClientActiveTextureARB)                                               \
    X(Shader, PFNGLCREATESHADERPROC, glCreateShader)                                                                   \
    X(Shader, PFNGLDELETESHADERPROC, glDeleteShader)                                                                   \
    X(Shader, PFNGLSHADERSOURCEPROC, glShaderSource)                                                                   \
    X(Shader, PFNGLCOMPILESHADERPROC, glCompileShader)                                                                 \
    X(Shader, PFNGLGETSHADERIVPROC, glGetShaderiv)                                                                     \
    X(Shader, PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                                                           \
    X(Shader, PFNGLCREATEPROGRAMPROC, glCreateProgram)                                                                 \
    X(Shader, PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                                                 \
    X(Shader, PFNGLATTACHSHADERPROC, glAttachShader)                                                                   \
    X(Shader, PFNGLLINKPROGRAMPROC, glLinkProgram)                                                                     \
    X(Shader, PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                                                   \
    X(Shader, PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                                                         \
    X(Shader, PFNGLUSEPROGRAMPROC, glUseProgram)                                                                       \
    X(Shader, PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                                                       \
    X(Shader, PFNGLUNIFORM1IPROC, glUniform1i)                                                                         \
    X(Shader, PFNGLUNIFORM1FVPROC, glUniform1fv)                                                                       \
    X(Shader, PFNGLUNIFORM2FVPROC, glUniform2fv)                                                                       \
    X(Shader, PFNGLUNIFORM3FVPROC, glUniform3fv)                                                                       \
    X(Shader, PFNGLUNIFORM4FVPROC, glUniform4fv)                                                                       \
    X(Shader, PFNGLUNIFORMMATRIX2FVPROC, glUniformMatrix2fv)                                                           \
    X(Shader, PFNGLUNIFORMMATRIX3FVPROC, glUniformMatrix3fv)                                                           \
    X(Shader, PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                                                           \
    X(Shader, PFNGLACTIVETEXTUREPROC, glActiveTexture)

struct GLFunctions {
#define GL_LOADER_DECLARE(group, type, name) type name = nullptr;
    GL_LOADED_FUNCTIONS(GL_LOADER_DECLARE)
#undef GL_LOADER_DECLARE
};

// The pointers as last fetched; null until then, and null where the driver lacks one.
extern GLFunctions glFunctions;

// Looks a GL function up by name in the current context (contextGetProcAddress). The
// caller hands it in: this file is part of the common platform library, which links after
// the window backend that defines the lookup, so it must not call the backend itself.
using GLProcLookup = void* (*)(const char* name);

// Fetches the whole table from the current context now. Returns how many functions of
// the group are missing.
int glLoaderFetch(GLGroup group, GLProcLookup lookup);
// Fetches the table only when it has not been fetched since the last glLoaderForget (or
// ever), so repeated queries cost nothing. True when no function of the group is missing.
bool glLoaderReady(GLGroup group, GLProcLookup lookup);
// The current context is a new one: the next glLoaderReady fetches again. The context
// backends call it whenever they make a context.
void glLoaderForget();
// Number of fetches so far, so tests can see that queries do not fetch again.
int glLoaderFetchCount();

// Test seam: when set, this string stands for the driver's extension string everywhere.
extern const char* extensionStringOverride;
// The override when set, else the current context's extension string; null without one.
const char* glExtensionString();
// True when the space-separated list holds name as a whole word. False for a null list
// or name.
bool glExtensionListHas(const char* list, const char* name);
// glExtensionListHas(glExtensionString(), name).
bool glHasExtension(const char* name);

// The shader runtime: compiles programs written in the engine's C-like program language
// and runs them on the GL, one stage at a time. A program belongs to a profile (a vertex
// or a fragment profile, numbered as the engine's tables number them); a profile is
// supported when the GL's extension string offers it and the GL can run GLSL, into which
// every program is translated.
//
// Contract, in the order the engine uses it:
// - shaderContextCreate once a GL context is current; programs live in that context.
// - shaderProgramCreate / shaderProgramCreateFromFile translate the text. They return
//   null only when no program can exist (bad context or profile, unreadable file); a text
//   that does not compile still gives a program, and its listing stays in the context.
// - shaderProgramLoad hands the program to the GL; a program that did not compile fails
//   here with ShaderError::CompilerError and shaderLastListing holds the messages, each
//   naming its line as "(line N) : error: ...".
// - Parameters are the entry function's uniform parameters, looked up by name. Values are
//   kept in the parameter and sent to the GL whenever its program runs, so they may be
//   set before or after binding. State matrices are read from the GL when set; a 2 x 2
//   parameter takes the upper-left block. Matrices mean what the program language means:
//   mul(M, v) with M loaded from the modelview matrix transforms v as the GL would.
// - shaderBindProgram chooses the program of its profile's stage; shaderEnableProfile /
//   shaderDisableProfile switch that stage between the program and fixed function.
// - Every call records its outcome: shaderGetError returns the latest error and clears it,
//   shaderLastError returns its text (and code) without clearing it.
// Single thread, the one that owns the GL context.
#pragma once

enum class ShaderProfile : int {
    None = 0,
    VP20 = 6146,
    FP20 = 6147,
    VP30 = 6148,
    FP30 = 6149,
    ARBVP1 = 6150,
    ARBFP1 = 7000,
    VP40 = 7001,
};

enum class ShaderError : int {
    None = 0,
    CompilerError,
    InvalidContext,
    InvalidProgram,
    InvalidProfile,
    InvalidParameter,
    ParameterType,
    FileRead,
    NoProgrammableStages,
    LinkError,
};

enum class StateMatrix { ModelView, Projection, ModelViewProjection, Texture };

struct ShaderContext;
struct ShaderProgram;
struct ShaderParameter;

ShaderContext* shaderContextCreate();
// Frees the context's programs and their GL objects (the GL context must be current).
// The demo never calls it; tests do between GL contexts.
void shaderContextDestroy(ShaderContext* context);

bool shaderProfileSupported(ShaderProfile profile);
bool shaderProfileIsVertex(ShaderProfile profile);
const char* shaderProfileName(ShaderProfile profile);

ShaderProgram* shaderProgramCreate(ShaderContext* context, const char* source, ShaderProfile profile);
ShaderProgram* shaderProgramCreateFromFile(ShaderContext* context, const char* path, ShaderProfile profile);
void shaderProgramLoad(ShaderProgram* program);
// The GLSL the program was translated to (empty when it did not compile); for tests.
const char* shaderProgramGlsl(const ShaderProgram* program);

ShaderParameter* shaderNamedParameter(ShaderProgram* program, const char* name);
void shaderSetStateMatrix(ShaderParameter* parameter, StateMatrix matrix);
void shaderSetMatrix(ShaderParameter* parameter, const float* rowMajor); // rows x cols floats
void shaderSetFloat(ShaderParameter* parameter, float x);                // first component
void shaderSetFloats(ShaderParameter* parameter, const float* values, int count);
void shaderSetTexture(ShaderParameter* parameter, unsigned textureName);
// Binds the parameter's texture on its texture unit / puts back what that unit held.
void shaderEnableTexture(ShaderParameter* parameter);
void shaderDisableTexture(ShaderParameter* parameter);
// The texture unit a sampler parameter reads (in order of the samplers in the program).
int shaderTextureUnit(const ShaderParameter* parameter);

void shaderBindProgram(ShaderProgram* program);
void shaderEnableProfile(ShaderProfile profile);
void shaderDisableProfile(ShaderProfile profile);

ShaderError shaderGetError();
const char* shaderErrorString(ShaderError error);
const char* shaderLastError(ShaderError* code);
const char* shaderLastListing(ShaderContext* context);

// Test seam: profile support reads the one extension-string override of
// platform/common/gl_loader.h; this is another name for it.
extern const char* extensionStringOverride;
inline const char*& shaderExtensionsOverride = extensionStringOverride;

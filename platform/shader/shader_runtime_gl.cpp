// The shader runtime on OpenGL 2.0 shader objects. Each program is translated to GLSL
// when created and compiled when loaded. The stages are bound one at a time, so the
// runtime links one GL program per bound (vertex, fragment) pair the first time that pair
// runs and keeps it: a program object with only one stage leaves the other stage to fixed
// function in the compatibility profile, which is exactly what a half-bound pair means.
#include "platform/shader/shader_runtime.h"

#include "platform/common/gl_loader.h"
#include "platform/shader/shader_translate.h"
#include "platform/window/context.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The runtime's functions are the Shader group of the shared table.
GLFunctions& gl = glFunctions;

// One slot shared by all contexts. Most public calls reset it to None on entry, so it describes
// the latest such call. The helpers below set it only on failure.
ShaderError lastError = ShaderError::None;

void setError(ShaderError error)
{
    lastError = error;
}

} // namespace

// Owned through a unique_ptr in its program, so its address stays fixed. That address is also the
// key under which a linked pair stores the uniform's location.
struct ShaderParameter {
    ShaderProgram* owner;
    ShaderUniform uniform;
    // Packed with a row stride of type.cols, not 4: element (1, 2) of a float3x3 sits at 1 * 3 + 2
    // = 5. This copy is the master value; the GL programs hold uploads of it.
    float values[16] = {};
    int unit = -1; // samplers only
    // Remembered while the parameter is disabled too, so a texture can be set first and enabled
    // later.
    unsigned texture = 0;
    bool textureEnabled = false;
    // What the unit held before the first enable. It has meaning only while textureEnabled is
    // true.
    GLint previousTexture = 0;
};

struct ShaderProgram {
    ShaderContext* context;
    ShaderProfile profile;
    ShaderStage stage;
    // False for a program whose text was rejected. Such a program still exists in its context, so
    // that its listing can be shown again on load.
    bool translated = false;
    ShaderTranslation translation;
    GLuint shader = 0; // compiled stage, 0 until loaded
    std::vector<std::unique_ptr<ShaderParameter>> parameters;
};

namespace
{

// One linked GL program per (vertex, fragment) pair, with its uniform locations.
struct LinkedPair {
    // Set even when the link failed, so that destroying the context can delete the object.
    GLuint program = 0;
    // Stays false after a failed link. The entry then acts as a remembered failure and the pair is
    // not linked again.
    bool ok = false;
    std::map<const ShaderParameter*, GLint> locations;
};

} // namespace

// Owns the programs and, through them, the parameters. Pointers handed to callers remain usable
// until the context is destroyed.
struct ShaderContext {
    std::string listing;
    std::vector<std::unique_ptr<ShaderProgram>> programs;
    // Either half of the key may be null for a half-bound pair. Map nodes do not move on
    // insertion, so Binding::active can point at an entry while more pairs are added.
    std::map<std::pair<ShaderProgram*, ShaderProgram*>, LinkedPair> linked;
};

namespace
{

// What is bound and enabled per stage (0 vertex, 1 fragment), and what runs.
struct Binding {
    ShaderContext* context = nullptr;
    // Kept when the stage is disabled, so enabling the profile again brings the same program back
    // without a new bind.
    ShaderProgram* bound[2] = {};
    bool enabled[2] = {};
    // Points into context->linked. Null means that fixed function runs both stages.
    LinkedPair* active = nullptr;
};

Binding binding;

int stageIndex(ShaderStage stage)
{
    return stage == ShaderStage::Vertex ? 0 : 1;
}

// Every profile runs as GLSL here, so it needs the GL's shader objects. The functions are
// fetched once per context, not on every query.
bool glslAvailable()
{
    if (!glLoaderReady(GLGroup::Shader, contextGetProcAddress))
        return false;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // Looks at the first digit only: "2.1" passes at once, while "1.5" still passes if the
    // extension is offered.
    return (version && version[0] >= '2' && version[0] <= '9') || glHasExtension("GL_ARB_shading_language_100");
}

// glUniform* writes to the program in use, so the pair that location belongs to must be current
// before this is called.
void uploadParameter(const ShaderParameter& p, GLint location)
{
    // The GL gives -1 for a uniform that the linked program does not use, for instance one the
    // compiler dropped.
    if (location < 0)
        return;
    const ShaderType& t = p.uniform.type;
    if (t.base == BaseType::Sampler2D) {
        // A sampler uniform takes the index of the texture unit, not a texture name. Unit 1 here
        // matches the GL_TEXTURE0 + 1 that bindOnUnit selects.
        gl.glUniform1i(location, p.unit);
        return;
    }
    // values hold the language's row-major matrix, which is the column-major array of
    // the transposed GLSL matrix the translator declares.
    if (t.cols == 2)
        gl.glUniformMatrix2fv(location, 1, GL_FALSE, p.values);
    else if (t.cols == 3)
        gl.glUniformMatrix3fv(location, 1, GL_FALSE, p.values);
    else if (t.cols == 4)
        gl.glUniformMatrix4fv(location, 1, GL_FALSE, p.values);
    else if (t.rows == 1)
        gl.glUniform1fv(location, 1, p.values);
    else if (t.rows == 2)
        gl.glUniform2fv(location, 1, p.values);
    else if (t.rows == 3)
        gl.glUniform3fv(location, 1, p.values);
    else
        gl.glUniform4fv(location, 1, p.values);
}

// Uniform values live in each GL program, and a changed parameter is sent only to the running one.
// Values set while another pair ran reach this pair here.
void uploadAll(LinkedPair& pair)
{
    for (const auto& [parameter, location] : pair.locations)
        uploadParameter(*parameter, location);
}

// Needs at least one non-null program, and a compiled shader in each one given. Returns null for a
// pair that does not link, on the first request and on later ones.
LinkedPair* linkPair(ShaderProgram* vertex, ShaderProgram* fragment)
{
    ShaderContext* context = (vertex ? vertex : fragment)->context;
    // try_emplace adds an empty entry only for a new key, so one lookup serves both as cache test
    // and as insertion.
    auto [it, fresh] = context->linked.try_emplace({vertex, fragment});
    LinkedPair& pair = it->second;
    if (!fresh)
        return pair.ok ? &pair : nullptr;
    pair.program = gl.glCreateProgram();
    for (ShaderProgram* p : {vertex, fragment})
        if (p)
            gl.glAttachShader(pair.program, p->shader);
    gl.glLinkProgram(pair.program);
    GLint linked = 0;
    gl.glGetProgramiv(pair.program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[2048] = {};
        gl.glGetProgramInfoLog(pair.program, sizeof log, nullptr, log);
        // Replaces the last compile listing. A later request for the same failed pair returns
        // early and does not write this text again.
        context->listing = std::string("link error: ") + log;
        return nullptr;
    }
    pair.ok = true;
    // Locations exist only after a successful link. They are asked for under the translated name,
    // while the map key is the parameter itself.
    for (ShaderProgram* p : {vertex, fragment})
        if (p)
            for (const auto& parameter : p->parameters)
                pair.locations[parameter.get()] =
                    gl.glGetUniformLocation(pair.program, parameter->uniform.glslName.c_str());
    return &pair;
}

// Puts the GL program that matches the enabled stages in use.
void refresh()
{
    // A stage takes part when it is both enabled and bound. Binding and enabling may therefore
    // come in either order.
    ShaderProgram* vertex = binding.enabled[0] ? binding.bound[0] : nullptr;
    ShaderProgram* fragment = binding.enabled[1] ? binding.bound[1] : nullptr;
    if (vertex && !vertex->shader)
        vertex = nullptr;
    if (fragment && !fragment->shader)
        fragment = nullptr;
    if (!vertex && !fragment) {
        // A non-null active pair means glUseProgram has been called before. Without this test,
        // disabling a profile on a GL without shader objects would call an unloaded function
        // pointer.
        if (binding.active)
            gl.glUseProgram(0);
        binding.active = nullptr;
        return;
    }
    LinkedPair* pair = linkPair(vertex, fragment);
    if (!pair) {
        setError(ShaderError::LinkError);
        // After a failed link both stages go to fixed function, rather than leaving the previous
        // pair running under the new bindings.
        gl.glUseProgram(0);
        binding.active = nullptr;
        return;
    }
    gl.glUseProgram(pair->program);
    binding.active = pair;
    // Must follow glUseProgram, since the uploads go to the current program.
    uploadAll(*pair);
}

// Sends a changed value at once when its program is running.
void parameterChanged(const ShaderParameter* p)
{
    // With nothing running the value just stays in the parameter, and refresh uploads it when a
    // pair with its program becomes active.
    if (!binding.active)
        return;
    // Not found means that the parameter belongs to a program outside the running pair.
    auto found = binding.active->locations.find(p);
    if (found != binding.active->locations.end())
        uploadParameter(*p, found->second);
}

// Checks null and base type together and records the matching error, so a setter can simply return
// on false. Whether the shape fits is left to the setter.
bool isFloatParameter(const ShaderParameter* p)
{
    if (!p) {
        setError(ShaderError::InvalidParameter);
        return false;
    }
    if (p->uniform.type.base != BaseType::Float) {
        setError(ShaderError::ParameterType);
        return false;
    }
    return true;
}

// The GL matrix as the language's row-major matrix m[row * 4 + col].
void readMatrix(GLenum which, float m[16])
{
    // This local array hides the function table of the same name. The GL stores columns first, so
    // a translation's x, at row 0 and column 3, is read from gl[12] and lands in m[3].
    float gl[16];
    glGetFloatv(which, gl);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r * 4 + c] = gl[c * 4 + r];
}

} // namespace

ShaderContext* shaderContextCreate()
{
    setError(ShaderError::None);
    // The result is not needed here: a context can be created without shader objects, and
    // shaderProgramLoad then reports NoProgrammableStages.
    glLoaderReady(GLGroup::Shader, contextGetProcAddress);
    auto* context = new ShaderContext;
    // There is one binding for the whole runtime, so a new context starts with no program bound
    // and both stages disabled.
    binding = Binding{};
    binding.context = context;
    return context;
}

void shaderContextDestroy(ShaderContext* context)
{
    if (!context)
        return;
    // The binding points at programs and a linked pair inside the context, so it has to be cleared
    // before they are freed.
    if (binding.context == context) {
        if (binding.active && gl.glUseProgram)
            gl.glUseProgram(0);
        binding = Binding{};
    }
    if (gl.glDeleteProgram) {
        // Covers pairs that failed to link as well, since those keep their program object too.
        for (auto& [key, pair] : context->linked)
            if (pair.program)
                gl.glDeleteProgram(pair.program);
        for (auto& program : context->programs)
            if (program->shader)
                gl.glDeleteShader(program->shader);
    }
    // Frees the programs and parameters with it, so pointers obtained from this context are dead
    // after this.
    delete context;
}

// Also false for None, so a false result means fragment only once validProfile has accepted the
// value.
bool shaderProfileIsVertex(ShaderProfile profile)
{
    return profile == ShaderProfile::VP20 || profile == ShaderProfile::VP30 || profile == ShaderProfile::VP40 ||
           profile == ShaderProfile::ARBVP1;
}

namespace
{

bool validProfile(ShaderProfile profile)
{
    return shaderProfileIsVertex(profile) || profile == ShaderProfile::FP20 || profile == ShaderProfile::FP30 ||
           profile == ShaderProfile::ARBFP1;
}

} // namespace

const char* shaderProfileName(ShaderProfile profile)
{
    switch (profile) {
    case ShaderProfile::VP20:
        return "vp20";
    case ShaderProfile::FP20:
        return "fp20";
    case ShaderProfile::VP30:
        return "vp30";
    case ShaderProfile::FP30:
        return "fp30";
    case ShaderProfile::ARBVP1:
        return "arbvp1";
    case ShaderProfile::ARBFP1:
        return "arbfp1";
    case ShaderProfile::VP40:
        return "vp40";
    case ShaderProfile::None:
        break;
    }
    return "unknown";
}

bool shaderProfileSupported(ShaderProfile profile)
{
    // Fetched once and then searched for each name the chosen profile needs.
    const char* extensions = glExtensionString();
    auto offers = [extensions](const char* name) { return glExtensionListHas(extensions, name); };
    bool offered = false;
    switch (profile) {
    case ShaderProfile::VP40:
        offered = offers("GL_NV_vertex_program3");
        break;
    case ShaderProfile::VP30:
        offered = offers("GL_NV_vertex_program2");
        break;
    case ShaderProfile::VP20:
        offered = offers("GL_NV_vertex_program1_1");
        break;
    case ShaderProfile::ARBVP1:
        offered = offers("GL_ARB_vertex_program");
        break;
    case ShaderProfile::FP30:
        offered = offers("GL_NV_fragment_program");
        break;
    case ShaderProfile::FP20:
        // This profile depends on two extensions, and one alone is not enough.
        offered = offers("GL_NV_register_combiners") && offers("GL_NV_texture_shader");
        break;
    case ShaderProfile::ARBFP1:
        offered = offers("GL_ARB_fragment_program");
        break;
    case ShaderProfile::None:
        break;
    }
    // Every profile runs as GLSL here, so it also needs the GL's shader objects.
    return offered && glslAvailable();
}

// Returns null only for a bad context or profile. A program that does not compile is still
// returned, with CompilerError set and its messages in the listing, so callers must check the
// error and not just the pointer.
ShaderProgram* shaderProgramCreate(ShaderContext* context, const char* source, ShaderProfile profile)
{
    setError(ShaderError::None);
    if (!context) {
        setError(ShaderError::InvalidContext);
        return nullptr;
    }
    if (!validProfile(profile)) {
        setError(ShaderError::InvalidProfile);
        return nullptr;
    }
    auto program = std::make_unique<ShaderProgram>();
    program->context = context;
    program->profile = profile;
    program->stage = shaderProfileIsVertex(profile) ? ShaderStage::Vertex : ShaderStage::Fragment;
    program->translated = shaderTranslate(source, program->stage, &program->translation);
    // Copied on success too, where it is empty, so messages of an earlier program do not linger.
    context->listing = program->translation.listing;
    if (!program->translated) {
        setError(ShaderError::CompilerError);
    } else {
        // Units are numbered per program in declaration order. For sampler, float, sampler the two
        // samplers get units 0 and 1 and the float keeps -1.
        int samplers = 0;
        for (const ShaderUniform& u : program->translation.uniforms) {
            auto parameter = std::make_unique<ShaderParameter>();
            parameter->owner = program.get();
            parameter->uniform = u;
            if (u.type.base == BaseType::Sampler2D)
                parameter->unit = samplers++;
            // Matrices start as identity, everything else as zero.
            for (int i = 0; i < u.type.rows && u.type.cols > 1; ++i)
                parameter->values[i * u.type.cols + i] = 1.0f;
            program->parameters.push_back(std::move(parameter));
        }
    }
    // The vector may reallocate as it grows, but it moves only the unique_ptrs, so the returned
    // program pointer holds.
    context->programs.push_back(std::move(program));
    return context->programs.back().get();
}

ShaderProgram* shaderProgramCreateFromFile(ShaderContext* context, const char* path, ShaderProfile profile)
{
    setError(ShaderError::None);
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) {
        setError(ShaderError::FileRead);
        return nullptr;
    }
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    // Has to be read before fclose, because the stream may not be used afterwards. It tells a read
    // error from a normal end of file.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        setError(ShaderError::FileRead);
        return nullptr;
    }
    // Passed as a C string, so the program text ends at the first zero byte in the file. The text
    // need not outlive the call.
    return shaderProgramCreate(context, text.c_str(), profile);
}

// Needs a current GL context. Loading a program again after success does nothing, and after a
// failed compile it tries once more.
void shaderProgramLoad(ShaderProgram* program)
{
    setError(ShaderError::None);
    if (!program) {
        setError(ShaderError::InvalidProgram);
        return;
    }
    if (!program->translated) {
        // The context's listing may describe another program by now, so this program's own
        // messages are put back.
        program->context->listing = program->translation.listing;
        setError(ShaderError::CompilerError);
        return;
    }
    if (program->shader)
        return;
    if (!glslAvailable()) {
        setError(ShaderError::NoProgrammableStages);
        return;
    }
    const GLuint shader =
        gl.glCreateShader(program->stage == ShaderStage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    // The GL copies the text in glShaderSource, and a null length array means that it is
    // zero-terminated.
    const char* text = program->translation.glsl.c_str();
    gl.glShaderSource(shader, 1, &text, nullptr);
    gl.glCompileShader(shader);
    GLint compiled = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        // The translator's checks should make this unreachable; the GL's own log is the
        // best listing there is if they miss something.
        char log[4096] = {};
        gl.glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        // Carries the same line prefix as the translator's messages, so a reader of listings meets
        // one format.
        program->context->listing = std::string("(line 1) : error: the translated program was rejected: ") + log;
        gl.glDeleteShader(shader);
        setError(ShaderError::CompilerError);
        return;
    }
    // Stored only after a successful compile, which is why other functions may take a non-zero
    // shader as loaded.
    program->shader = shader;
}

// Empty for a null program and for one whose translation failed. The pointer belongs to the
// program.
const char* shaderProgramGlsl(const ShaderProgram* program)
{
    return program ? program->translation.glsl.c_str() : "";
}

// Looks for the name written in the program text, not the GLSL name. An unknown name returns null
// without setting an error.
ShaderParameter* shaderNamedParameter(ShaderProgram* program, const char* name)
{
    setError(ShaderError::None);
    if (!program || !name) {
        setError(program ? ShaderError::InvalidParameter : ShaderError::InvalidProgram);
        return nullptr;
    }
    for (const auto& parameter : program->parameters)
        if (parameter->uniform.name == name)
            return parameter.get();
    return nullptr;
}

// Copies the matrix as it is at this moment. Later changes to the GL matrix do not reach the
// parameter until this is called again.
void shaderSetStateMatrix(ShaderParameter* parameter, StateMatrix matrix)
{
    setError(ShaderError::None);
    if (!isFloatParameter(parameter))
        return;
    const ShaderType& t = parameter->uniform.type;
    if (t.cols < 2) {
        setError(ShaderError::ParameterType);
        return;
    }
    float m[16];
    switch (matrix) {
    case StateMatrix::ModelView:
        readMatrix(GL_MODELVIEW_MATRIX, m);
        break;
    case StateMatrix::Projection:
        readMatrix(GL_PROJECTION_MATRIX, m);
        break;
    case StateMatrix::Texture:
        readMatrix(GL_TEXTURE_MATRIX, m);
        break;
    case StateMatrix::ModelViewProjection: {
        float mv[16], p[16];
        readMatrix(GL_MODELVIEW_MATRIX, mv);
        readMatrix(GL_PROJECTION_MATRIX, p);
        // Forms projection * modelview in row-major terms, so a column vector meets the modelview
        // first. The sums run in double to lose less before rounding back to float.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                double sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += double(p[r * 4 + k]) * mv[k * 4 + c];
                m[r * 4 + c] = static_cast<float>(sum);
            }
        break;
    }
    }
    // A smaller parameter takes the upper-left block.
    for (int r = 0; r < t.rows; ++r)
        for (int c = 0; c < t.cols; ++c)
            parameter->values[r * t.cols + c] = m[r * 4 + c];
    parameterChanged(parameter);
}

// Reads rows * cols packed floats: nine for a float3x3, with no padding to four columns.
void shaderSetMatrix(ShaderParameter* parameter, const float* rowMajor)
{
    setError(ShaderError::None);
    if (!isFloatParameter(parameter))
        return;
    const ShaderType& t = parameter->uniform.type;
    if (t.cols < 2) {
        setError(ShaderError::ParameterType);
        return;
    }
    std::memcpy(parameter->values, rowMajor, sizeof(float) * t.rows * t.cols);
    parameterChanged(parameter);
}

// Accepts fewer values than the vector has and leaves the rest as they were. Two values on a
// float4 change x and y, while five are refused.
void shaderSetFloats(ShaderParameter* parameter, const float* values, int count)
{
    setError(ShaderError::None);
    if (!isFloatParameter(parameter))
        return;
    const ShaderType& t = parameter->uniform.type;
    if (t.cols > 1 || count < 1 || count > t.rows) {
        setError(ShaderError::ParameterType);
        return;
    }
    for (int i = 0; i < count; ++i)
        parameter->values[i] = values[i];
    parameterChanged(parameter);
}

void shaderSetFloat(ShaderParameter* parameter, float x)
{
    shaderSetFloats(parameter, &x, 1);
}

namespace
{

bool isSampler(ShaderParameter* p)
{
    if (!p) {
        setError(ShaderError::InvalidParameter);
        return false;
    }
    if (p->uniform.type.base != BaseType::Sampler2D) {
        setError(ShaderError::ParameterType);
        return false;
    }
    return true;
}

// Binds name on the parameter's unit and returns what the unit held before.
GLint bindOnUnit(int unit, GLuint name)
{
    // The caller's active unit is saved here and put back below, so binding a parameter's texture
    // leaves it unchanged.
    GLint active = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    gl.glActiveTexture(GL_TEXTURE0 + unit);
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, name);
    gl.glActiveTexture(active);
    return previous;
}

} // namespace

void shaderSetTexture(ShaderParameter* parameter, unsigned textureName)
{
    setError(ShaderError::None);
    if (!isSampler(parameter))
        return;
    parameter->texture = textureName;
    // The returned previous binding is dropped on purpose: it is this parameter's own texture,
    // while previousTexture must keep what was there before enabling.
    if (parameter->textureEnabled)
        bindOnUnit(parameter->unit, textureName);
}

void shaderEnableTexture(ShaderParameter* parameter)
{
    setError(ShaderError::None);
    // bindOnUnit calls glActiveTexture without a check. Testing it here covers the other callers
    // as well, as they bind only once textureEnabled is true.
    if (!isSampler(parameter) || !gl.glActiveTexture)
        return;
    const GLint previous = bindOnUnit(parameter->unit, parameter->texture);
    // Saved on the first enable only. A second enable would find the parameter's own texture on
    // the unit and lose the one to restore.
    if (!parameter->textureEnabled)
        parameter->previousTexture = previous;
    parameter->textureEnabled = true;
}

void shaderDisableTexture(ShaderParameter* parameter)
{
    setError(ShaderError::None);
    if (!isSampler(parameter) || !parameter->textureEnabled)
        return;
    bindOnUnit(parameter->unit, static_cast<GLuint>(parameter->previousTexture));
    parameter->textureEnabled = false;
}

int shaderTextureUnit(const ShaderParameter* parameter)
{
    return parameter ? parameter->unit : -1;
}

// Only a loaded program can be bound. It replaces the one on its own stage and leaves the other
// stage alone, and it starts to run only if that stage is enabled.
void shaderBindProgram(ShaderProgram* program)
{
    setError(ShaderError::None);
    if (!program || !program->shader) {
        setError(ShaderError::InvalidProgram);
        return;
    }
    binding.bound[stageIndex(program->stage)] = program;
    refresh();
}

namespace
{

void setProfileEnabled(ShaderProfile profile, bool enabled)
{
    setError(ShaderError::None);
    if (!validProfile(profile)) {
        setError(ShaderError::InvalidProfile);
        return;
    }
    // The flag belongs to the stage, not to the profile: enabling VP40 and then disabling ARBVP1
    // turns the same vertex stage off.
    binding.enabled[shaderProfileIsVertex(profile) ? 0 : 1] = enabled;
    refresh();
}

} // namespace

void shaderEnableProfile(ShaderProfile profile)
{
    setProfileEnabled(profile, true);
}

void shaderDisableProfile(ShaderProfile profile)
{
    setProfileEnabled(profile, false);
}

// Reading clears the error, so a second call in a row returns None.
ShaderError shaderGetError()
{
    const ShaderError error = lastError;
    lastError = ShaderError::None;
    return error;
}

const char* shaderErrorString(ShaderError error)
{
    switch (error) {
    case ShaderError::None:
        return "No error.";
    case ShaderError::CompilerError:
        return "The compile returned an error.";
    case ShaderError::InvalidContext:
        return "The shader context is not valid.";
    case ShaderError::InvalidProgram:
        return "The program is not valid or not loaded.";
    case ShaderError::InvalidProfile:
        return "The profile is not valid.";
    case ShaderError::InvalidParameter:
        return "The parameter is not valid.";
    case ShaderError::ParameterType:
        return "The parameter's type does not fit this call.";
    case ShaderError::FileRead:
        return "The program file could not be read.";
    case ShaderError::NoProgrammableStages:
        return "The GL offers no programmable stages.";
    case ShaderError::LinkError:
        return "The bound programs could not be linked.";
    }
    return "Unknown error.";
}

// Unlike shaderGetError this leaves the error in place. code may be null when only the text is
// wanted.
const char* shaderLastError(ShaderError* code)
{
    if (code)
        *code = lastError;
    return shaderErrorString(lastError);
}

// Points into the context, so the text is good only until the next call that changes the listing.
const char* shaderLastListing(ShaderContext* context)
{
    return context ? context->listing.c_str() : "";
}

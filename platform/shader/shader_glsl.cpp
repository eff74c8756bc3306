// The translator's entry: the GLSL names of the types, the semantics the entry's
// parameters and results map to, the generated main(), and shaderTranslate itself.
#include "platform/shader/shader_emit.h"

namespace glsl
{

// Maps types and semantics to GLSL, assembles the whole program text and offers the translation to
// callers. shaderTranslate() lexes, parses and then runs Emitter::emit(), stopping at the first
// stage that fails. emit() writes the version line, structs, uniforms and functions in that order,
// since GLSL needs declarations before use, and ends with entry(), which generates main(). entry()
// fetches inputs through inputBuiltin() and narrow(), calls the translated function, and stores
// results through writeOutput(). Text written before a failure stays in the emitter and is not
// handed out.
std::string Emitter::typeName(const ShaderType& t) const
{
    switch (t.base) {
    case BaseType::Void:
        return "void";
    case BaseType::Bool:
        return "bool";
    case BaseType::Int:
        return "int";
    case BaseType::Sampler2D:
        return "sampler2D";
    case BaseType::Struct:
        return program.structs[t.structIndex].name;
    case BaseType::Float:
        break;
    }
    if (t.cols > 1)
        return "float" + std::to_string(t.rows) + "x" + std::to_string(t.cols);
    return t.rows > 1 ? "float" + std::to_string(t.rows) : "float";
}

// Void, bool, int and sampler2D are spelled alike in both languages.
std::string Emitter::glslType(const ShaderType& t) const
{
    // typeName() keeps the program's own spelling for messages; the prefix is added only here, for
    // the output.
    if (t.base == BaseType::Struct)
        return userName(typeName(t));
    if (t.base != BaseType::Float)
        return typeName(t);
    if (t.cols > 1)
        return "mat" + std::to_string(t.rows);
    return t.rows > 1 ? "vec" + std::to_string(t.rows) : "float";
}

// Accepts a single digit from 0 to 7 after the prefix: TEXCOORD3 gives 3, while TEXCOORD8 and
// TEXCOORD10 give -1. Callers treat -1 as "not a texture coordinate" and go on to refuse the
// semantic.
int Emitter::texcoordIndex(const std::string& semantic)
{
    const std::string p = "TEXCOORD";
    if (semantic.compare(0, p.size(), p) != 0)
        return -1;
    const std::string rest = semantic.substr(p.size());
    if (rest.empty())
        return 0;
    if (rest.size() == 1 && rest[0] >= '0' && rest[0] <= '7')
        return rest[0] - '0';
    return -1;
}

// The stage decides the meaning: TEXCOORD2 reads gl_MultiTexCoord2 in a vertex program and
// gl_TexCoord[2] in a fragment program. The latter is also what outputBuiltin() gives a vertex
// program, which links the two stages. On false, builtin is left untouched.
bool Emitter::inputBuiltin(const std::string& semantic, std::string* builtin, int* size) const
{
    const bool vertex = stage == ShaderStage::Vertex;
    const int n = texcoordIndex(semantic);
    *size = 4;
    if (semantic == "COLOR" || semantic == "COLOR0") {
        *builtin = "gl_Color";
    } else if (vertex && semantic == "POSITION") {
        *builtin = "gl_Vertex";
    } else if (vertex && semantic == "NORMAL") {
        *builtin = "gl_Normal";
        *size = 3;
    } else if (n >= 0) {
        *builtin = vertex ? "gl_MultiTexCoord" + std::to_string(n) : "gl_TexCoord[" + std::to_string(n) + "]";
    } else {
        return false;
    }
    return true;
}

// An empty name marks a semantic that the stage cannot write, and the result follows from that. A
// fragment program can write only its colour.
bool Emitter::outputBuiltin(const std::string& semantic, std::string* builtin) const
{
    const bool colour = semantic == "COLOR" || semantic == "COLOR0";
    const int n = texcoordIndex(semantic);
    if (stage == ShaderStage::Fragment)
        *builtin = colour ? "gl_FragColor" : "";
    else if (semantic == "POSITION")
        *builtin = "gl_Position";
    else if (colour)
        *builtin = "gl_FrontColor";
    else if (n >= 0)
        *builtin = "gl_TexCoord[" + std::to_string(n) + "]";
    else
        builtin->clear();
    return !builtin->empty();
}

// n must be from 1 to 4, which writeOutput() ensures by its type check. A float gives "vec4(c,
// 0.0, 0.0, 1.0)" and a float3 gives "vec4(c, 1.0)", so a three-component colour gets alpha 1.
std::string Emitter::widen(const std::string& code, int n)
{
    static const char* tails[] = {"", ", 0.0, 0.0, 1.0", ", 0.0, 1.0", ", 1.0", ""};
    return n == 4 ? code : "vec4(" + code + tails[n] + ")";
}

// A float2 read from a four-component built-in takes ".xy". The only built-in smaller than four is
// gl_Normal, so asking for more means a float4 normal: "vec4(gl_Normal, 0.0)".
std::string Emitter::narrow(const std::string& builtin, int size, int n)
{
    if (n == size)
        return builtin;
    if (n > size)
        return "vec" + std::to_string(n) + "(" + builtin + std::string(n - size == 1 ? ", 0.0" : "") + ")";
    return builtin + "." + std::string("xyzw").substr(0, n);
}

bool Emitter::writeOutput(const std::string& semantic, const std::string& code, const ShaderType& type, int line,
                          std::vector<std::string>* written)
{
    std::string builtin;
    if (semantic.empty())
        return fail(line, "an output of the entry function has no semantic");
    if (!outputBuiltin(semantic, &builtin))
        return fail(line, "'" + semantic + "' is not an output semantic of a " +
                              (stage == ShaderStage::Vertex ? "vertex" : "fragment") + " program");
    if (!(type.isScalar() || type.isVector()) || type.base != BaseType::Float)
        return fail(line, "an output with semantic '" + semantic + "' must be a float vector");
    out << "    " << builtin << " = " << widen(code, type.rows) << ";\n";
    // Recorded so that entry() can check at the end whether a position was written.
    written->push_back(builtin);
    return true;
}

// Builds main() in three steps: locals filled from the input semantics, the call of u_main, and
// the copying of results to the output built-ins. Results can come from a struct's fields, a
// single return value, out and inout parameters, or a mix of return and parameters.
bool Emitter::entry(const Function& fn)
{
    std::vector<std::string> args;
    std::vector<std::string> written;
    std::ostringstream prelude;
    for (size_t i = 0; i < fn.params.size(); ++i) {
        const Param& p = fn.params[i];
        if (p.qualifier == ParamQualifier::Uniform)
            continue;
        // Named after the position in the full parameter list, uniforms included, so that the last
        // loop can rebuild the same name. With a uniform first and a position second, the position
        // is p1 and there is no p0.
        const std::string local = "p" + std::to_string(i);
        if (!(p.type.isScalar() || p.type.isVector()) || p.type.base != BaseType::Float)
            return fail(p.line, "the varying parameter '" + p.name + "' must be a float vector");
        prelude << "    " << glslType(p.type) << " " << local;
        // An out parameter is declared without a value, and its semantic is checked only when it
        // is written. An inout one needs a semantic that is valid both as input and as output.
        if (p.qualifier != ParamQualifier::Out) {
            std::string builtin;
            int size;
            if (p.semantic.empty())
                return fail(p.line, "the parameter '" + p.name + "' has no semantic");
            if (!inputBuiltin(p.semantic, &builtin, &size))
                return fail(p.line, "'" + p.semantic + "' is not an input semantic of a " +
                                        (stage == ShaderStage::Vertex ? "vertex" : "fragment") + " program");
            prelude << " = " << narrow(builtin, size, p.type.rows);
        }
        prelude << ";\n";
        args.push_back(local);
    }
    out << "void main()\n{\n" << prelude.str();
    std::string call = "u_main(";
    for (size_t i = 0; i < args.size(); ++i)
        call += (i ? ", " : "") + args[i];
    call += ")";
    // Every field of a returned struct needs an output semantic of its own, while a void entry
    // must deliver its results through parameters.
    const ShaderType& ret = fn.returnType;
    if (ret.base == BaseType::Struct) {
        out << "    " << glslType(ret) << " r = " << call << ";\n";
        for (const StructField& field : program.structs[ret.structIndex].fields)
            if (!writeOutput(field.semantic, "r." + userName(field.name), field.type, field.line, &written))
                return false;
    } else if (ret.base == BaseType::Void) {
        out << "    " << call << ";\n";
    } else {
        out << "    " << glslType(ret) << " r = " << call << ";\n";
        if (!writeOutput(fn.returnSemantic, "r", ret, fn.line, &written))
            return false;
    }
    // Runs after the call, when the locals hold what the function stored in them.
    for (size_t i = 0; i < fn.params.size(); ++i) {
        const Param& p = fn.params[i];
        if (p.qualifier != ParamQualifier::Uniform && p.qualifier != ParamQualifier::In &&
            !writeOutput(p.semantic, "p" + std::to_string(i), p.type, p.line, &written))
            return false;
    }
    // Compares built-in names rather than semantics, so a position counts whether it came from the
    // return value, a struct field or a parameter.
    if (stage == ShaderStage::Vertex && std::find(written.begin(), written.end(), "gl_Position") == written.end())
        return fail(fn.line, "the vertex program has no POSITION output");
    out << "}\n";
    return true;
}

bool Emitter::emit()
{
    const Function* entryFn = nullptr;
    // The search does not stop at the first match, so entryFn is the last "main". An earlier one
    // is then reported as a duplicate in the loop over the functions.
    for (const Function& fn : program.functions)
        if (fn.name == "main")
            entryFn = &fn;
    if (!entryFn)
        return fail(1, "no entry function 'main'");

    // GLSL allows only comments and white space before the version directive, so this must be the
    // first output.
    out << "#version 120\n";
    for (const StructDecl& s : program.structs) {
        out << "struct " << userName(s.name) << " {\n";
        for (const StructField& f : s.fields) {
            if (f.type.base == BaseType::Sampler2D || f.type.base == BaseType::Struct)
                return fail(f.line, "the member '" + f.name + "' must be a number, vector or matrix");
            out << "    " << glslType(f.type) << " " << userName(f.name) << ";\n";
        }
        out << "};\n";
    }
    // Filled before any function is translated and never popped, so it lies beneath all other
    // scopes.
    scopes.emplace_back(); // globals: the entry's uniforms
    for (const Param& p : entryFn->params) {
        if (p.qualifier != ParamQualifier::Uniform)
            continue;
        if (p.type.base == BaseType::Struct || p.type.base == BaseType::Bool)
            return fail(p.line, "the uniform '" + p.name + "' must be a float, vector, matrix or sampler2D");
        // Only the global scope exists at this point, so a hit can only be an earlier uniform of
        // the same name.
        if (lookup(p.name))
            return fail(p.line, "the parameter '" + p.name + "' is declared twice");
        declare(p.name, p.type);
        out << "uniform " << glslType(p.type) << " " << userName(p.name) << ";\n";
        // Keeps the program's name beside the prefixed one, because the GLSL text knows only the
        // latter: tint is listed with u_tint.
        uniforms.push_back({p.name, userName(p.name), p.type});
    }
    for (const Function& fn : program.functions) {
        if (fn.name == "main" && &fn != entryFn)
            return fail(fn.line, "the entry function 'main' is defined twice");
        if (!function(fn, &fn == entryFn))
            return false;
    }
    return entry(*entryFn);
}

} // namespace glsl

namespace
{

std::string formatListing(const ShaderDiagnostic& d)
{
    return "(line " + std::to_string(d.line) + ") : error: " + d.message + "\n";
}

} // namespace

// Returns true with the GLSL text and uniforms filled in, or false with a one-line listing. The
// results are cleared first, so a failed run leaves no text or uniforms from an earlier one. out
// must not be null.
bool shaderTranslate(const char* source, ShaderStage stage, ShaderTranslation* out)
{
    out->glsl.clear();
    out->uniforms.clear();
    out->listing.clear();
    std::vector<Token> tokens;
    ShaderDiagnostic diagnostic{1, ""};
    if (!source || !shaderLex(source, &tokens, &diagnostic.message, &diagnostic.line)) {
        if (!source)
            diagnostic.message = "no program text";
        out->listing = formatListing(diagnostic);
        return false;
    }
    ProgramAst program;
    if (!shaderParse(tokens, &program, &diagnostic)) {
        out->listing = formatListing(diagnostic);
        return false;
    }
    // The emitter holds a reference to program, not a copy, so program has to outlive it.
    glsl::Emitter emitter(program, stage);
    if (!emitter.emit()) {
        out->listing = formatListing(emitter.error);
        return false;
    }
    out->glsl = emitter.out.str();
    out->uniforms = std::move(emitter.uniforms);
    return true;
}

// The GLSL 1.20 emitter's shared state, split over four files: expressions
// (shader_emit_expr.cpp), calls of intrinsics and helper functions (shader_emit_call.cpp),
// statements and function bodies (shader_emit_stmt.cpp), and types, semantics and the
// generated entry (shader_glsl.cpp). Internal to the translator.
//
// Matrices keep the language's row-major meaning by being stored transposed: a float4x4 M
// becomes a mat4 G = transpose(M), so M[i] (row i) is G[i], constructors fill the same
// slots, and mul(M, v) = M v is written v * G; mul(v, M) is G * v and mul(A, B) is GB * GA.
// User names get a "u_" prefix so that they never meet GLSL keywords or built-ins; the
// entry becomes u_main and a generated main() moves the semantics in and out.
#pragma once

#include "platform/shader/shader_ast.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace glsl
{

// A translated expression: its GLSL text and its type in the program language.
struct Value {
    std::string code;
    ShaderType type;
    bool intLiteral = false;
};

inline ShaderType floatType(int n = 1)
{
    return ShaderType{BaseType::Float, n, 1, -1};
}
inline ShaderType boolType()
{
    return ShaderType{BaseType::Bool, 1, 1, -1};
}

inline std::string userName(const std::string& name)
{
    return "u_" + name;
}

// Indentation for a nesting depth. It stops growing after a few levels, so that the output
// stays in proportion to the program text however deep its loops and blocks go.
inline std::string indentFor(int depth)
{
    return std::string(static_cast<size_t>(std::min(depth, 8)) * 4, ' ');
}

struct Emitter {
    const ProgramAst& program;
    ShaderStage stage;
    std::ostringstream out;
    ShaderDiagnostic error{0, ""};
    bool failed = false;
    std::vector<std::map<std::string, ShaderType>> scopes;
    const Function* currentFunction = nullptr;
    std::vector<ShaderUniform> uniforms;

    Emitter(const ProgramAst& program, ShaderStage stage) : program(program), stage(stage) {}

    // Keeps the first failure; always false, so callers can return it.
    bool fail(int line, const std::string& message)
    {
        if (!failed) {
            failed = true;
            error = {line, message};
        }
        return false;
    }

    // ---- types (shader_glsl.cpp) ----

    std::string typeName(const ShaderType& t) const;
    std::string glslType(const ShaderType& t) const;
    int components(const ShaderType& t) const
    {
        return t.isNumeric() || t.base == BaseType::Bool ? t.rows * t.cols : 0;
    }

    // ---- names ----

    const ShaderType* lookup(const std::string& name) const
    {
        for (auto it = scopes.rbegin(); it != scopes.rend(); ++it) {
            auto found = it->find(name);
            if (found != it->end())
                return &found->second;
        }
        return nullptr;
    }
    void declare(const std::string& name, const ShaderType& type) { scopes.back()[name] = type; }

    // ---- expressions (shader_emit_expr.cpp) ----

    // The value as the target type: scalars widen to vectors, longer vectors are cut to
    // the first components (as the language allows), ints become floats.
    bool coerce(const Value& v, const ShaderType& target, int line, std::string* code);
    bool expr(const Expr& e, Value* v);
    // The type both operands of a componentwise operation take: the longer vector, or
    // float when all are scalars.
    ShaderType commonType(std::initializer_list<const Value*> values) const;
    bool binary(const Expr& e, Value* v);
    bool isLvalue(const Expr& e) const;
    bool assign(const Expr& e, Value* v);
    bool construct(const Expr& e, Value* v);
    bool member(const Expr& e, Value* v);

    // ---- calls (shader_emit_call.cpp) ----

    bool call(const Expr& e, Value* v);
    const Function* lookupFunction(const std::string& name, size_t arity) const;

    // ---- statements (shader_emit_stmt.cpp) ----

    bool condition(const Expr& e, std::string* code);
    bool statement(const Stmt& s, int depth);
    bool scoped(const Stmt& s, int depth);
    bool function(const Function& fn, bool isEntry);

    // ---- semantics and the entry (shader_glsl.cpp) ----

    // n of TEXCOORDn (TEXCOORD alone is 0), or -1.
    static int texcoordIndex(const std::string& semantic);
    // The GLSL built-in an input semantic reads, and its size.
    bool inputBuiltin(const std::string& semantic, std::string* builtin, int* size) const;
    // The GLSL built-in an output semantic writes; all of them are vec4.
    bool outputBuiltin(const std::string& semantic, std::string* builtin) const;
    // A value of n components written to a vec4 built-in: vectors are completed as
    // (x, y, 0, 1).
    static std::string widen(const std::string& code, int n);
    // A built-in of size components read as n: cut to its first components, or a normal
    // completed with w = 0.
    static std::string narrow(const std::string& builtin, int size, int n);
    bool writeOutput(const std::string& semantic, const std::string& code, const ShaderType& type, int line,
                     std::vector<std::string>* written);
    bool entry(const Function& fn);
    bool emit();
};

} // namespace glsl

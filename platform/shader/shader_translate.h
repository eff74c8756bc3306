// The program translator behind the shader runtime: a lexer, a parser with a small type
// checker, and an emitter that turns the C-like program language (vector types with
// semantics, `mul`, `tex2D`, `lerp`, the entry's uniform parameters) into GLSL 1.20 for
// the vertex or the fragment stage. Internal to platform/; the engine sees shader_runtime.h.
#pragma once

#include <string>
#include <vector>

enum class ShaderStage { Vertex, Fragment };

// ---- tokens --------------------------------------------------------------------------

enum class TokenKind { Identifier, IntNumber, FloatNumber, Punct, End };

struct Token {
    TokenKind kind;
    std::string text; // identifier, number as written, or the punctuator
    int line;
};

// Splits a source text into tokens. On a bad character returns false and sets error
// (a message without the line) and errorLine.
bool shaderLex(const char* source, std::vector<Token>* tokens, std::string* error, int* errorLine);

// ---- types ---------------------------------------------------------------------------

enum class BaseType { Void, Bool, Int, Float, Sampler2D, Struct };

struct ShaderType {
    BaseType base = BaseType::Void;
    int rows = 1; // vector size, or matrix rows
    int cols = 1; // 1 for scalars and vectors
    int structIndex = -1;

    bool isScalar() const
    {
        return (base == BaseType::Float || base == BaseType::Int || base == BaseType::Bool) && rows == 1 && cols == 1;
    }
    bool isVector() const { return base == BaseType::Float && rows > 1 && cols == 1; }
    bool isMatrix() const { return base == BaseType::Float && cols > 1; }
    bool isNumeric() const { return base == BaseType::Float || base == BaseType::Int; }
    bool operator==(const ShaderType& o) const
    {
        return base == o.base && rows == o.rows && cols == o.cols && structIndex == o.structIndex;
    }
};

// A uniform of the entry function, as the runtime exposes it by name.
struct ShaderUniform {
    std::string name;     // as written in the program
    std::string glslName; // name of the GLSL uniform
    ShaderType type;
};

struct ShaderTranslation {
    std::string glsl;
    std::vector<ShaderUniform> uniforms; // in declaration order
    std::string listing;                 // compiler messages, empty on success
};

// Translates one program whose entry function is `main`. Returns false with the
// listing set ("(line N) : error: ...") when the text is not a valid program.
bool shaderTranslate(const char* source, ShaderStage stage, ShaderTranslation* out);

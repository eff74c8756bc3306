// The syntax tree the parser builds and the GLSL emitter walks. Types are resolved while
// parsing (the language has no forward use of struct names); expression types are left
// to the emitter, which checks them as it writes GLSL.
#pragma once

#include "platform/shader/shader_translate.h"

#include <memory>
#include <string>
#include <vector>

struct Expr {
    enum class Kind { Number, Name, Call, Construct, Member, Index, Unary, Postfix, Binary, Assign, Ternary };
    Kind kind;
    int line;
    std::string text;     // number, name, callee, member, operator
    ShaderType type;      // the constructed type (Construct)
    bool isFloat = false; // Number written as a float
    int depth = 1;        // levels of the tree from here down
    std::vector<std::unique_ptr<Expr>> args;
};

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;
using ExprPtr = std::unique_ptr<Expr>;

struct Declarator {
    std::string name;
    ExprPtr init; // may be null
    int line;
};

struct Stmt {
    enum class Kind { Decl, Expression, Return, Block, If, For, While, Empty };
    Kind kind;
    int line;
    ShaderType type;               // Decl
    std::vector<Declarator> names; // Decl
    ExprPtr expr;                  // Expression, Return (may be null), If/While condition, For condition
    ExprPtr step;                  // For
    StmtPtr init;                  // For (may be null)
    StmtPtr body;                  // If (then), For, While
    StmtPtr elseBody;              // If
    std::vector<StmtPtr> children; // Block
};

enum class ParamQualifier { In, Out, InOut, Uniform };

struct Param {
    ParamQualifier qualifier;
    ShaderType type;
    std::string name;
    std::string semantic; // upper case as written, empty when none
    int line;
};

struct Function {
    ShaderType returnType;
    std::string returnSemantic;
    std::string name;
    std::vector<Param> params;
    StmtPtr body;
    int line;
};

struct StructField {
    ShaderType type;
    std::string name;
    std::string semantic;
    int line;
};

struct StructDecl {
    std::string name;
    std::vector<StructField> fields;
};

struct ProgramAst {
    std::vector<StructDecl> structs;
    std::vector<Function> functions;
};

// A message with the line it belongs to; the first one stops the translation.
struct ShaderDiagnostic {
    int line;
    std::string message;
};

bool shaderParse(const std::vector<Token>& tokens, ProgramAst* program, ShaderDiagnostic* error);

// Parses a built-in type name (float, float3, half4, float4x4, sampler2D, ...).
bool shaderBuiltinType(const std::string& name, ShaderType* type);

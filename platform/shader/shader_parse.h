// The recursive-descent parser's state, shared by its two files: expressions
// (shader_parse_expr.cpp), and statements, declarations and the top level
// (shader_parser.cpp). Internal to the translator.
#pragma once

#include "platform/shader/shader_ast.h"

#include <algorithm>
#include <string>
#include <vector>

namespace parse
{

// Deeper than any real program: beyond it the text is refused, so that neither this
// parser's recursion nor the emitter's walk of the tree can run out of stack.
constexpr int kMaxNesting = 256;

struct Parser {
    const std::vector<Token>& tokens;
    ProgramAst* program;
    size_t pos = 0;
    ShaderDiagnostic error{0, ""};
    bool failed = false;
    int nesting = 0; // statements and expressions being parsed, one inside the other

    // Counts one more level of nesting for as long as it lives; ok is false past the limit.
    struct Nest {
        Parser& parser;
        bool ok;
        explicit Nest(Parser& p) : parser(p), ok(++p.nesting <= kMaxNesting || p.fail("nesting too deep")) {}
        ~Nest() { --parser.nesting; }
    };

    // Attaches an operand. A chain such as a+b+c+... is parsed by a loop, not by recursion,
    // so the depth of the tree is checked too, together with the nesting around it.
    bool adopt(Expr* parent, ExprPtr child)
    {
        parent->depth = std::max(parent->depth, child->depth + 1);
        parent->args.push_back(std::move(child));
        return parent->depth + nesting <= kMaxNesting || fail("nesting too deep");
    }

    const Token& peek(size_t ahead = 0) const
    {
        const size_t i = pos + ahead;
        return i < tokens.size() ? tokens[i] : tokens.back();
    }
    bool isPunct(const char* p, size_t ahead = 0) const
    {
        const Token& t = peek(ahead);
        return t.kind == TokenKind::Punct && t.text == p;
    }
    bool isWord(const char* w) const { return peek().kind == TokenKind::Identifier && peek().text == w; }

    static std::string describe(const Token& t)
    {
        return t.kind == TokenKind::End ? std::string("end of text") : "'" + t.text + "'";
    }
    bool fail(const std::string& message)
    {
        if (!failed) {
            failed = true;
            error = {peek().line, message};
        }
        return false;
    }

    // ---- tokens and types (shader_parser.cpp) ----

    bool expect(const char* p);
    bool identifier(std::string* out);
    int structIndex(const std::string& name) const;
    bool isTypeName(const Token& t) const;
    bool parseType(ShaderType* type);
    // ": NAME" after a declaration; semantics are case-insensitive, stored upper case.
    bool semantic(std::string* out);

    // ---- expressions (shader_parse_expr.cpp) ----

    ExprPtr expression() { return assignment(); }
    ExprPtr make(Expr::Kind kind, int line, std::string text = {});
    bool arguments(Expr* call);
    ExprPtr primary();
    ExprPtr postfix();
    ExprPtr unary();
    // Binary levels from loosest to tightest; all left-associative.
    static int precedence(const Token& t);
    ExprPtr binary(int minLevel);
    ExprPtr ternary();
    ExprPtr assignment();

    // ---- statements and the top level (shader_parser.cpp) ----

    StmtPtr makeStmt(Stmt::Kind kind);
    StmtPtr declaration();
    StmtPtr statement();
    StmtPtr expressionStatement();
    StmtPtr block();
    bool structDecl();
    bool parameter(Param* param);
    bool function();
    bool parse();
};

} // namespace parse

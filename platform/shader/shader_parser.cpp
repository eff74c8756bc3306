// Recursive-descent parser for the program language: struct declarations with field
// semantics, functions whose parameters carry in/out/uniform qualifiers and semantics, and
// statements and expressions with C precedence. The first error stops the parse.
#include "platform/shader/shader_parse.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace parse
{

// Consumes the punctuator if it is next; otherwise it records an error and leaves the position
// alone.
bool Parser::expect(const char* p)
{
    if (isPunct(p)) {
        ++pos;
        return true;
    }
    return fail(std::string("expected '") + p + "' before " + describe(peek()));
}

bool Parser::identifier(std::string* out)
{
    if (peek().kind != TokenKind::Identifier)
        return fail("expected a name before " + describe(peek()));
    *out = peek().text;
    ++pos;
    return true;
}

// Returns the position in program->structs, or -1. Types store this number, so the order of that
// list must not change once a type refers to it.
int Parser::structIndex(const std::string& name) const
{
    for (size_t i = 0; i < program->structs.size(); ++i)
        if (program->structs[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Looks without consuming. The type filled in by the lookup is thrown away.
bool Parser::isTypeName(const Token& t) const
{
    ShaderType type;
    return t.kind == TokenKind::Identifier && (shaderBuiltinType(t.text, &type) || structIndex(t.text) >= 0);
}

// Steps past the name only when it is a known type. A struct is known from the end of its
// declaration on, so it must be declared before it is used and cannot hold a field of its own
// type.
bool Parser::parseType(ShaderType* type)
{
    const Token& t = peek();
    if (t.kind == TokenKind::Identifier) {
        if (shaderBuiltinType(t.text, type)) {
            ++pos;
            return true;
        }
        const int index = structIndex(t.text);
        if (index >= 0) {
            *type = ShaderType{BaseType::Struct, 1, 1, index};
            ++pos;
            return true;
        }
    }
    return fail("expected a type before " + describe(t));
}

// A semantic is optional: without a colon this succeeds and leaves out as it was. With one, a name
// must follow, and ": color0" is stored as "COLOR0".
bool Parser::semantic(std::string* out)
{
    if (!isPunct(":"))
        return true;
    ++pos;
    if (!identifier(out))
        return false;
    for (char& c : *out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return true;
}

// Takes its line from the current token, so it has to be called before the statement's first word
// is consumed.
StmtPtr Parser::makeStmt(Stmt::Kind kind)
{
    auto s = std::make_unique<Stmt>();
    s->kind = kind;
    s->line = peek().line;
    return s;
}

// Parses one type and then one or more names, each with an optional initialiser, up to and
// including the semicolon. "float a = 1, b;" gives one Decl with two declarators, the second with
// a null init.
StmtPtr Parser::declaration()
{
    StmtPtr s = makeStmt(Stmt::Kind::Decl);
    // The word is accepted and dropped; the tree does not record that the variable is const.
    if (isWord("const"))
        ++pos;
    if (!parseType(&s->type))
        return nullptr;
    for (;;) {
        Declarator d;
        d.line = peek().line;
        if (!identifier(&d.name))
            return nullptr;
        if (isPunct("=")) {
            ++pos;
            // Calls assignment, which stops at a comma, so the comma is left to separate the next
            // name.
            d.init = assignment();
            if (!d.init)
                return nullptr;
        }
        s->names.push_back(std::move(d));
        if (isPunct(",")) {
            ++pos;
            continue;
        }
        break;
    }
    return expect(";") ? std::move(s) : nullptr;
}

// Chooses the statement form from the next token or two. Nested bodies come back through here, so
// the Nest bounds the recursion of blocks, branches and loops.
StmtPtr Parser::statement()
{
    const Nest nest(*this);
    if (!nest.ok)
        return nullptr;
    if (isPunct("{"))
        return block();
    if (isPunct(";")) {
        StmtPtr s = makeStmt(Stmt::Kind::Empty);
        ++pos;
        return s;
    }
    if (isWord("return")) {
        StmtPtr s = makeStmt(Stmt::Kind::Return);
        ++pos;
        // A bare "return;" keeps a null expr.
        if (!isPunct(";")) {
            s->expr = expression();
            if (!s->expr)
                return nullptr;
        }
        return expect(";") ? std::move(s) : nullptr;
    }
    if (isWord("if") || isWord("while")) {
        // The word must be read before it is consumed, since it decides between If and While.
        StmtPtr s = makeStmt(isWord("if") ? Stmt::Kind::If : Stmt::Kind::While);
        ++pos;
        if (!expect("("))
            return nullptr;
        s->expr = expression();
        if (!s->expr || !expect(")"))
            return nullptr;
        s->body = statement();
        if (!s->body)
            return nullptr;
        // The innermost if sees the else first, so in "if (a) if (b) x; else y;" the else belongs
        // to b.
        if (s->kind == Stmt::Kind::If && isWord("else")) {
            ++pos;
            s->elseBody = statement();
            if (!s->elseBody)
                return nullptr;
        }
        return s;
    }
    if (isWord("for")) {
        StmtPtr s = makeStmt(Stmt::Kind::For);
        ++pos;
        if (!expect("("))
            return nullptr;
        if (!isPunct(";")) {
            // Both calls consume the semicolon after the first clause, which is why only the empty
            // clause has to skip it by hand below.
            s->init = isTypeName(peek()) || isWord("const") ? declaration() : expressionStatement();
            if (!s->init)
                return nullptr;
        } else {
            ++pos;
        }
        // An omitted condition leaves expr null, and an omitted step leaves step null, so "for
        // (;;)" is accepted.
        if (!isPunct(";")) {
            s->expr = expression();
            if (!s->expr)
                return nullptr;
        }
        if (!expect(";"))
            return nullptr;
        if (!isPunct(")")) {
            s->step = expression();
            if (!s->step)
                return nullptr;
        }
        if (!expect(")"))
            return nullptr;
        s->body = statement();
        return s->body ? std::move(s) : nullptr;
    }
    // The second token settles it: "float3 v;" is a declaration, while "float3(1, 2, 3);" is an
    // expression that starts with a constructor.
    if (isTypeName(peek()) && !isPunct("(", 1))
        return declaration();
    if (isWord("const"))
        return declaration();
    return expressionStatement();
}

StmtPtr Parser::expressionStatement()
{
    StmtPtr s = makeStmt(Stmt::Kind::Expression);
    s->expr = expression();
    if (!s->expr || !expect(";"))
        return nullptr;
    return s;
}

// Parses statements up to the matching brace. An Empty statement is kept as a child too.
StmtPtr Parser::block()
{
    StmtPtr s = makeStmt(Stmt::Kind::Block);
    if (!expect("{"))
        return nullptr;
    while (!isPunct("}")) {
        // Stops here to name the missing brace; otherwise statement would complain about a missing
        // expression.
        if (peek().kind == TokenKind::End) {
            fail("expected '}' before end of text");
            return nullptr;
        }
        StmtPtr child = statement();
        if (!child)
            return nullptr;
        s->children.push_back(std::move(child));
    }
    ++pos;
    return s;
}

// Called with the word struct as the current token. Each field has its own type and semicolon, so
// "float a, b;" is refused at the comma.
bool Parser::structDecl()
{
    ++pos; // struct
    StructDecl decl;
    if (!identifier(&decl.name))
        return false;
    if (structIndex(decl.name) >= 0)
        return fail("struct '" + decl.name + "' is defined twice");
    if (!expect("{"))
        return false;
    while (!isPunct("}")) {
        StructField field;
        field.line = peek().line;
        if (!parseType(&field.type) || !identifier(&field.name) || !semantic(&field.semantic) || !expect(";"))
            return false;
        decl.fields.push_back(std::move(field));
    }
    ++pos;
    if (!expect(";"))
        return false;
    // Added only when complete, so a declaration that fails leaves no half-filled struct in the
    // program.
    program->structs.push_back(std::move(decl));
    return true;
}

// Qualifiers may come in any order before the type. The words in and const are consumed without
// changing the qualifier, so "const uniform float4 c" is Uniform, and a parameter with no
// qualifier is In.
bool Parser::parameter(Param* param)
{
    param->qualifier = ParamQualifier::In;
    param->line = peek().line;
    for (;;) {
        if (isWord("in")) {
            ++pos;
        } else if (isWord("out")) {
            param->qualifier = ParamQualifier::Out;
            ++pos;
        } else if (isWord("inout")) {
            param->qualifier = ParamQualifier::InOut;
            ++pos;
        } else if (isWord("uniform")) {
            param->qualifier = ParamQualifier::Uniform;
            ++pos;
        } else if (isWord("const")) {
            ++pos;
        } else {
            break;
        }
    }
    return parseType(&param->type) && identifier(&param->name) && semantic(&param->semantic);
}

// Parses the return type, name, parameters, optional return semantic and body. The body is
// required: a prototype such as "float f();" fails with "expected '{' before ';'".
bool Parser::function()
{
    Function fn;
    fn.line = peek().line;
    // void is handled here because parseType does not accept it, which also keeps it from being
    // the type of a variable, field or parameter.
    if (isWord("void")) {
        fn.returnType = ShaderType{BaseType::Void, 1, 1, -1};
        ++pos;
    } else if (!parseType(&fn.returnType)) {
        return false;
    }
    if (isTypeName(peek()))
        return fail("'" + peek().text + "' is a type name");
    if (!identifier(&fn.name) || !expect("("))
        return false;
    // Looks one token ahead so that "(void)" counts as an empty parameter list.
    if (isWord("void") && isPunct(")", 1))
        ++pos;
    while (!isPunct(")")) {
        Param param;
        if (!parameter(&param))
            return false;
        fn.params.push_back(std::move(param));
        if (isPunct(","))
            ++pos;
        else if (!isPunct(")"))
            return fail("expected ',' or ')' before " + describe(peek()));
    }
    ++pos;
    // The semantic after the parameter list belongs to the returned value: in "float4 main() :
    // COLOR" it is COLOR.
    if (!semantic(&fn.returnSemantic))
        return false;
    fn.body = block();
    if (!fn.body)
        return false;
    program->functions.push_back(std::move(fn));
    return true;
}

// Skips stray semicolons between declarations. Whatever does not start with struct is parsed as a
// function, so a global such as "float4 c;" fails because '(' is expected after the name.
bool Parser::parse()
{
    while (peek().kind != TokenKind::End) {
        if (isPunct(";")) {
            ++pos;
            continue;
        }
        const bool ok = isWord("struct") ? structDecl() : function();
        if (!ok)
            return false;
    }
    return true;
}

} // namespace parse

// Fills type and returns true for a built-in type name; otherwise it returns false and leaves type
// untouched, and the caller may go on to try the structs.
bool shaderBuiltinType(const std::string& name, ShaderType* type)
{
    if (name == "sampler2D") {
        *type = ShaderType{BaseType::Sampler2D, 1, 1, -1};
        return true;
    }
    if (name == "void") {
        return false; // only as a return type, handled by the function parser
    }
    struct Base {
        const char* prefix;
        BaseType base;
    };
    static const Base bases[] = {{"float", BaseType::Float},
                                 {"half", BaseType::Float},
                                 {"fixed", BaseType::Float},
                                 {"int", BaseType::Int},
                                 {"bool", BaseType::Bool}};
    // None of the prefixes begins another, so the first match decides. half and fixed become
    // Float, so no separate precision is kept.
    for (const Base& b : bases) {
        const std::string prefix = b.prefix;
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        // What follows the prefix must be a complete size. "interval" starts with "int" and
        // "floaty" with "float", but both are refused here and remain ordinary names.
        const std::string rest = name.substr(prefix.size());
        if (rest.empty()) {
            *type = ShaderType{b.base, 1, 1, -1};
            return true;
        }
        // Only float vectors and square float matrices translate; int and bool vectors
        // are outside the subset these programs use.
        if (b.base != BaseType::Float)
            return false;
        // Accepts one digit from 2 to 4: "float3" gives 3 and 1.
        if (rest.size() == 1 && rest[0] >= '2' && rest[0] <= '4') {
            *type = ShaderType{BaseType::Float, rest[0] - '0', 1, -1};
            return true;
        }
        // Accepts "2x2", "3x3" and "4x4". "float3x4" is refused because its two digits differ.
        if (rest.size() == 3 && rest[1] == 'x' && rest[0] >= '2' && rest[0] <= '4' && rest[2] == rest[0]) {
            *type = ShaderType{BaseType::Float, rest[0] - '0', rest[2] - '0', -1};
            return true;
        }
        return false;
    }
    return false;
}

// The tokens must end with End, as shaderLex leaves them, because peek falls back on the last one.
// On failure error holds the first message, and program keeps the structs and functions completed
// before it.
bool shaderParse(const std::vector<Token>& tokens, ProgramAst* program, ShaderDiagnostic* error)
{
    parse::Parser parser{tokens, program};
    if (parser.parse())
        return true;
    *error = parser.error;
    return false;
}

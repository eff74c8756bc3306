// Recursive-descent parser for the program language: struct declarations with field
// semantics, functions whose parameters carry in/out/uniform qualifiers and semantics, and
// statements and expressions with C precedence. The first error stops the parse.
#include "platform/shader_ast.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace
{

// Deeper than any real program: beyond it the text is refused, so that neither this
// parser's recursion nor the emitter's walk of the tree can run out of stack.
constexpr int kMaxNesting = 256;

// A single cursor, pos, moves forward over the tokens: peek and the is... tests look at them, and
// a rule advances pos once it accepts one. A rule that cannot match records the error through fail
// and returns null or false, and its callers return at once, dropping their half-built nodes. Type
// names are resolved during the parse against program->structs, so a struct has to be declared
// before its first use. Finished structs and functions are moved into program one by one.
struct Parser {
    // Borrowed from the caller. The list must not be empty and must finish with an End token,
    // because peek repeats the last token past the end and the loops in parse and block rely on
    // End to stop.
    const std::vector<Token>& tokens;
    ProgramAst* program;
    size_t pos = 0;
    ShaderDiagnostic error{0, ""};
    bool failed = false;
    int nesting = 0; // statements and expressions being parsed, one inside the other

    // Counts one more level of nesting for as long as it lives; ok is false past the limit.
    struct Nest {
        // Every recursive cycle in the grammar passes through statement, assignment or unary, and
        // each of these holds a Nest, so the one counter bounds them all.
        Parser& parser;
        bool ok;
        // The increment comes before the test, so 256 live levels pass and the 257th records the
        // error. fail returns false, which makes ok false.
        explicit Nest(Parser& p) : parser(p), ok(++p.nesting <= kMaxNesting || p.fail("nesting too deep")) {}
        // Runs for a refused level too, since the constructor counted that one as well; the
        // counter stays balanced on every return path.
        ~Nest() { --parser.nesting; }
    };

    // Attaches an operand. A chain such as a+b+c+... is parsed by a loop, not by recursion,
    // so the depth of the tree is checked too, together with the nesting around it.
    bool adopt(Expr* parent, ExprPtr child)
    {
        // The child's depth has to be read before the move on the next line empties the pointer.
        // In a+b+c the inner sum becomes the left operand of the outer one, so each further
        // operator makes the tree one level deeper.
        parent->depth = std::max(parent->depth, child->depth + 1);
        parent->args.push_back(std::move(child));
        // The two measures share one limit: with 6 levels of nesting open, a tree may be at most
        // 250 deep here.
        return parent->depth + nesting <= kMaxNesting || fail("nesting too deep");
    }

    // Looking past the end yields the last token again, so lookahead needs no bounds check at the
    // call sites.
    const Token& peek(size_t ahead = 0) const
    {
        const size_t i = pos + ahead;
        return i < tokens.size() ? tokens[i] : tokens.back();
    }
    // Compares the whole token text, so "+" does not match a "+=" token.
    bool isPunct(const char* p, size_t ahead = 0) const
    {
        const Token& t = peek(ahead);
        return t.kind == TokenKind::Punct && t.text == p;
    }
    // Keywords are ordinary Identifier tokens here, told apart by their text alone, so statement
    // has to test for them before it tries an expression.
    bool isWord(const char* w) const { return peek().kind == TokenKind::Identifier && peek().text == w; }

    static std::string describe(const Token& t)
    {
        return t.kind == TokenKind::End ? std::string("end of text") : "'" + t.text + "'";
    }
    bool fail(const std::string& message)
    {
        // Keeps the first message; a later failure while the callers unwind cannot replace it. The
        // line is that of the token at the cursor, not of the construct's start.
        if (!failed) {
            failed = true;
            error = {peek().line, message};
        }
        return false;
    }
    // Advances only on a match, so on failure the cursor still stands at the offending token and
    // the message can name it.
    bool expect(const char* p)
    {
        if (isPunct(p)) {
            ++pos;
            return true;
        }
        return fail(std::string("expected '") + p + "' before " + describe(peek()));
    }
    // Accepts any Identifier token, type names and keywords included; a caller that needs a
    // narrower choice has to test for it, as function does. On failure *out is unchanged.
    bool identifier(std::string* out)
    {
        if (peek().kind != TokenKind::Identifier)
            return fail("expected a name before " + describe(peek()));
        *out = peek().text;
        ++pos;
        return true;
    }

    // The index found here is stored in ShaderType, so program->structs may only be appended to:
    // removing or reordering entries would make stored types point at the wrong struct.
    int structIndex(const std::string& name) const
    {
        for (size_t i = 0; i < program->structs.size(); ++i)
            if (program->structs[i].name == name)
                return static_cast<int>(i);
        return -1;
    }
    // Tests without consuming, to tell a declaration from an expression. "void" does not count,
    // because shaderBuiltinType refuses it.
    bool isTypeName(const Token& t) const
    {
        ShaderType type;
        return t.kind == TokenKind::Identifier && (shaderBuiltinType(t.text, &type) || structIndex(t.text) >= 0);
    }
    bool parseType(ShaderType* type)
    {
        const Token& t = peek();
        if (t.kind == TokenKind::Identifier) {
            // Built-in names are tried first, so they win over a struct of the same name.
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
    // ": NAME" after a declaration; semantics are case-insensitive, stored upper case.
    bool semantic(std::string* out)
    {
        // The semantic is optional: without a colon this succeeds and leaves *out as it was.
        if (!isPunct(":"))
            return true;
        ++pos;
        if (!identifier(out))
            return false;
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF, which a plain char can hold.
        for (char& c : *out)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return true;
    }

    // ---- expressions ----

    ExprPtr make(Expr::Kind kind, int line, std::string text = {})
    {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->line = line;
        e->text = std::move(text);
        return e;
    }

    // Reads a parenthesised list and attaches each argument to the node in source order; "()"
    // attaches none. After a comma another argument is required, so "f(a,)" fails at the ")".
    bool arguments(Expr* call)
    {
        if (!expect("("))
            return false;
        if (isPunct(")")) {
            ++pos;
            return true;
        }
        for (;;) {
            ExprPtr arg = assignment();
            if (!arg)
                return false;
            if (!adopt(call, std::move(arg)))
                return false;
            if (isPunct(",")) {
                ++pos;
                continue;
            }
            return expect(")");
        }
    }

    ExprPtr primary()
    {
        // Refers to the token itself, not to the cursor, so t.text still holds the name after pos
        // has moved on.
        const Token& t = peek();
        if (t.kind == TokenKind::IntNumber || t.kind == TokenKind::FloatNumber) {
            ExprPtr e = make(Expr::Kind::Number, t.line, t.text);
            e->isFloat = t.kind == TokenKind::FloatNumber;
            ++pos;
            return e;
        }
        // Parentheses leave no node behind; the grouping survives only in the shape of the tree.
        // There is no cast syntax: in "(float)x" the type name is read as a constructor and the
        // missing "(" after it is an error.
        if (isPunct("(")) {
            ++pos;
            ExprPtr e = expression();
            if (!e || !expect(")"))
                return nullptr;
            return e;
        }
        if (t.kind == TokenKind::Identifier) {
            ShaderType type;
            // A type name in an expression can only start a constructor such as float4(...).
            // parseType then cannot fail, as the same lookup has just succeeded; it fills in the
            // type and steps over the name.
            if (shaderBuiltinType(t.text, &type) || structIndex(t.text) >= 0) {
                ExprPtr e = make(Expr::Kind::Construct, t.line, t.text);
                parseType(&e->type);
                if (!isPunct("(")) {
                    fail("expected '(' after the type name '" + t.text + "'");
                    return nullptr;
                }
                if (!arguments(e.get()))
                    return nullptr;
                return e;
            }
            ExprPtr e = make(Expr::Kind::Name, t.line, t.text);
            ++pos;
            // The called function's name stays in text and only the arguments become children.
            // Whether such a function exists is not checked here.
            if (isPunct("(")) {
                e->kind = Expr::Kind::Call;
                if (!arguments(e.get()))
                    return nullptr;
            }
            return e;
        }
        fail("expected an expression before " + describe(t));
        return nullptr;
    }

    // Each suffix wraps what has been read so far, so a.b[1] becomes Index(Member(a, b), 1). The
    // loop ends at the first token that is no suffix, or when primary returned null.
    ExprPtr postfix()
    {
        ExprPtr e = primary();
        while (e) {
            if (isPunct(".")) {
                ++pos;
                ExprPtr m = make(Expr::Kind::Member, peek().line);
                if (!identifier(&m->text))
                    return nullptr;
                if (!adopt(m.get(), std::move(e)))
                    return nullptr;
                e = std::move(m);
            } else if (isPunct("[")) {
                ++pos;
                ExprPtr i = make(Expr::Kind::Index, peek().line);
                // The base is attached before the subscript is parsed, which fixes the order:
                // args[0] is the base and args[1] the subscript.
                if (!adopt(i.get(), std::move(e)))
                    return nullptr;
                ExprPtr index = expression();
                if (!index || !expect("]"))
                    return nullptr;
                if (!adopt(i.get(), std::move(index)))
                    return nullptr;
                e = std::move(i);
            } else if (isPunct("++") || isPunct("--")) {
                // The operator's line and text must be taken before the cursor moves on.
                ExprPtr p = make(Expr::Kind::Postfix, peek().line, peek().text);
                ++pos;
                if (!adopt(p.get(), std::move(e)))
                    return nullptr;
                e = std::move(p);
            } else {
                break;
            }
        }
        return e;
    }

    // Prefix operators recurse directly into unary without passing through assignment, so a run
    // such as "- - - x" needs its own Nest. Suffixes bind tighter: -a.b negates the member.
    ExprPtr unary()
    {
        if (isPunct("-") || isPunct("+") || isPunct("!") || isPunct("++") || isPunct("--")) {
            const Nest nest(*this);
            if (!nest.ok)
                return nullptr;
            ExprPtr u = make(Expr::Kind::Unary, peek().line, peek().text);
            ++pos;
            ExprPtr operand = unary();
            if (!operand || !adopt(u.get(), std::move(operand)))
                return nullptr;
            return u;
        }
        return postfix();
    }

    // Binary levels from loosest to tightest; all left-associative.
    static int precedence(const Token& t)
    {
        if (t.kind != TokenKind::Punct)
            return -1;
        static const struct {
            const char* op;
            int level;
        } table[] = {{"||", 0}, {"&&", 1}, {"==", 2}, {"!=", 2}, {"<", 3}, {">", 3}, {"<=", 3},
                     {">=", 3}, {"+", 4},  {"-", 4},  {"*", 5},  {"/", 5}, {"%", 5}};
        for (const auto& entry : table)
            if (t.text == entry.op)
                return entry.level;
        // Below every minLevel in use, so a token that is no binary operator ends the loop in
        // binary.
        return -1;
    }

    // Precedence climbing: takes operators of minLevel or tighter. For a-b*c-d, the first "-" has
    // level 4 and reads its right side with binary(5), which takes b*c and stops at the second
    // "-". The loop then wraps that result, giving (a-(b*c))-d.
    ExprPtr binary(int minLevel)
    {
        ExprPtr left = unary();
        while (left) {
            const int level = precedence(peek());
            if (level < minLevel)
                break;
            ExprPtr b = make(Expr::Kind::Binary, peek().line, peek().text);
            ++pos;
            // The +1 makes equal levels group to the left; with plain level, a-b-c would become
            // a-(b-c).
            ExprPtr right = binary(level + 1);
            if (!right)
                return nullptr;
            // The left operand goes first, so args[0] is left and args[1] right.
            if (!adopt(b.get(), std::move(left)) || !adopt(b.get(), std::move(right)))
                return nullptr;
            left = std::move(b);
        }
        return left;
    }

    // Both arms are full assignments, so a?b:c?d:e groups as a?b:(c?d:e). The children are stored
    // as condition, first arm, second arm.
    ExprPtr ternary()
    {
        ExprPtr cond = binary(0);
        if (!cond || !isPunct("?"))
            return cond;
        ExprPtr t = make(Expr::Kind::Ternary, peek().line);
        ++pos;
        ExprPtr a = assignment();
        if (!a || !expect(":"))
            return nullptr;
        ExprPtr b = assignment();
        if (!b)
            return nullptr;
        if (!adopt(t.get(), std::move(cond)) || !adopt(t.get(), std::move(a)) || !adopt(t.get(), std::move(b)))
            return nullptr;
        return t;
    }

    // Parentheses, arguments, subscripts, initialisers and ternary arms all come back here, so
    // this Nest counts each of them as one level.
    ExprPtr assignment()
    {
        const Nest nest(*this);
        if (!nest.ok)
            return nullptr;
        ExprPtr left = ternary();
        if (!left)
            return nullptr;
        // One operator at most is handled per call, because the recursive call takes the rest:
        // a=b=c becomes Assign(a, Assign(b, c)).
        for (const char* op : {"=", "+=", "-=", "*=", "/="}) {
            if (isPunct(op)) {
                ExprPtr a = make(Expr::Kind::Assign, peek().line, op);
                ++pos;
                ExprPtr right = assignment(); // right-associative
                if (!right)
                    return nullptr;
                if (!adopt(a.get(), std::move(left)) || !adopt(a.get(), std::move(right)))
                    return nullptr;
                return a;
            }
        }
        return left;
    }

    // There is no comma operator, so a comma always ends an expression and is left to the caller.
    ExprPtr expression() { return assignment(); }

    // ---- statements ----

    StmtPtr makeStmt(Stmt::Kind kind)
    {
        auto s = std::make_unique<Stmt>();
        s->kind = kind;
        s->line = peek().line;
        return s;
    }

    StmtPtr declaration()
    {
        StmtPtr s = makeStmt(Stmt::Kind::Decl);
        // "const" is accepted but not recorded in the tree.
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
                // Parsed as one assignment, so in "float a = 1, b;" the comma ends the initialiser
                // and starts the next name.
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
        // The explicit move is required: s inside a conditional expression is an lvalue, and a
        // unique_ptr cannot be copied.
        return expect(";") ? std::move(s) : nullptr;
    }

    StmtPtr statement()
    {
        // Blocks and the bodies of if, else, while and for all pass through here, so each one adds
        // a level.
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
            if (!isPunct(";")) {
                s->expr = expression();
                if (!s->expr)
                    return nullptr;
            }
            return expect(";") ? std::move(s) : nullptr;
        }
        if (isWord("if") || isWord("while")) {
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
            // An else belongs to the nearest if, because the inner statement call has already
            // taken any else that follows it.
            if (s->kind == Stmt::Kind::If && isWord("else")) {
                ++pos;
                s->elseBody = statement();
                if (!s->elseBody)
                    return nullptr;
            }
            return s;
        }
        // Each of the three header parts may be absent and then leaves init, expr or step unset,
        // so a reader of the tree has to test them; "for (;;)" sets none.
        if (isWord("for")) {
            StmtPtr s = makeStmt(Stmt::Kind::For);
            ++pos;
            if (!expect("("))
                return nullptr;
            if (!isPunct(";")) {
                // Both calls consume the ";" that ends the first part, which is why the empty case
                // has to step over it by itself.
                s->init = isTypeName(peek()) || isWord("const") ? declaration() : expressionStatement();
                if (!s->init)
                    return nullptr;
            } else {
                ++pos;
            }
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
        // One token of lookahead separates "float4 c;" from an expression starting with a
        // constructor, such as "float4(x);".
        if (isTypeName(peek()) && !isPunct("(", 1))
            return declaration();
        if (isWord("const"))
            return declaration();
        return expressionStatement();
    }

    StmtPtr expressionStatement()
    {
        StmtPtr s = makeStmt(Stmt::Kind::Expression);
        s->expr = expression();
        if (!s->expr || !expect(";"))
            return nullptr;
        return s;
    }

    StmtPtr block()
    {
        StmtPtr s = makeStmt(Stmt::Kind::Block);
        if (!expect("{"))
            return nullptr;
        while (!isPunct("}")) {
            // Tested before statement is called so that the message names the missing brace;
            // statement would complain about a missing expression instead.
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

    // ---- top level ----

    bool structDecl()
    {
        ++pos; // struct
        StructDecl decl;
        if (!identifier(&decl.name))
            return false;
        if (structIndex(decl.name) >= 0)
            return fail("struct '" + decl.name + "' is defined twice");
        if (!expect("{"))
            return false;
        // No test for End is needed, as parseType fails on that token and leaves the loop.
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
        // Registered only once complete, so a field cannot have the struct's own type. From here
        // on the name parses as a type.
        program->structs.push_back(std::move(decl));
        return true;
    }

    bool parameter(Param* param)
    {
        param->qualifier = ParamQualifier::In;
        param->line = peek().line;
        // Qualifiers may come in any number and order. The last of out, inout and uniform wins,
        // while "in" and "const" are skipped without effect: "uniform in" stays Uniform.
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

    bool function()
    {
        Function fn;
        fn.line = peek().line;
        // The return type is the one place where void is a type, so it is handled before
        // parseType, which would refuse it.
        if (isWord("void")) {
            fn.returnType = ShaderType{BaseType::Void, 1, 1, -1};
            ++pos;
        } else if (!parseType(&fn.returnType)) {
            return false;
        }
        // identifier would accept a type name, so it is refused here, with a message of its own.
        if (isTypeName(peek()))
            return fail("'" + peek().text + "' is a type name");
        if (!identifier(&fn.name) || !expect("("))
            return false;
        // "(void)" means no parameters: stepping over the word leaves the loop below facing ")" at
        // once.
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
        if (!semantic(&fn.returnSemantic))
            return false;
        // A body is required, so a prototype ending in ";" fails with a missing "{".
        fn.body = block();
        if (!fn.body)
            return false;
        program->functions.push_back(std::move(fn));
        return true;
    }

    bool parse()
    {
        while (peek().kind != TokenKind::End) {
            if (isPunct(";")) {
                ++pos;
                continue;
            }
            // Whatever does not start with "struct" is read as a function, so a global "float x;"
            // fails at the ";" where "(" is expected.
            const bool ok = isWord("struct") ? structDecl() : function();
            if (!ok)
                return false;
        }
        return true;
    }
};

} // namespace

// Fills *type and returns true for a built-in name; otherwise returns false and leaves *type
// untouched, so callers can go on to look for a struct.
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
    // half and fixed become Float, so the difference in precision is not kept. No entry is a
    // prefix of another, so the first match decides and the order does not matter.
    static const Base bases[] = {{"float", BaseType::Float},
                                 {"half", BaseType::Float},
                                 {"fixed", BaseType::Float},
                                 {"int", BaseType::Int},
                                 {"bool", BaseType::Bool}};
    for (const Base& b : bases) {
        const std::string prefix = b.prefix;
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string rest = name.substr(prefix.size());
        if (rest.empty()) {
            *type = ShaderType{b.base, 1, 1, -1};
            return true;
        }
        // Only float vectors and square float matrices translate; int and bool vectors
        // are outside the subset these programs use.
        if (b.base != BaseType::Float)
            return false;
        // A vector: "float3" leaves "3", giving sizes 3 and 1.
        if (rest.size() == 1 && rest[0] >= '2' && rest[0] <= '4') {
            *type = ShaderType{BaseType::Float, rest[0] - '0', 1, -1};
            return true;
        }
        // The length is tested first so that the indexing stays in range. "float3x3" gives sizes 3
        // and 3, while "float3x4" is refused because its two digits differ.
        if (rest.size() == 3 && rest[1] == 'x' && rest[0] >= '2' && rest[0] <= '4' && rest[2] == rest[0]) {
            *type = ShaderType{BaseType::Float, rest[0] - '0', rest[2] - '0', -1};
            return true;
        }
        // The name merely begins like a built-in type, as "floaty" does, and may still be a struct
        // or a variable.
        return false;
    }
    return false;
}

bool shaderParse(const std::vector<Token>& tokens, ProgramAst* program, ShaderDiagnostic* error)
{
    // Positional initialisation: tokens and program must stay the first two members of Parser, and
    // the others take their defaults.
    Parser parser{tokens, program};
    if (parser.parse())
        return true;
    *error = parser.error;
    // *error is written only on this path. *program may already hold the declarations completed
    // before the error, so on false its contents are partial.
    return false;
}

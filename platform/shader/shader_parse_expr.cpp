// The expression half of the parser: primaries, postfix and prefix operators, binary
// levels by precedence climbing, the conditional and assignments.
#include "platform/shader/shader_parse.h"

#include <algorithm>

namespace parse
{

// Takes the line as an argument because callers may already have moved past the token that the
// node should report.
ExprPtr Parser::make(Expr::Kind kind, int line, std::string text)
{
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->line = line;
    e->text = std::move(text);
    return e;
}

// Parses a parenthesised list and adopts each argument into call in source order. After a comma
// another argument must follow, so "f(a,)" fails at the closing parenthesis. Each argument is an
// assignment, which leaves the commas to this loop.
bool Parser::arguments(Expr* call)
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

// Parses a number, a parenthesised expression, a constructor, a call or a plain name. As elsewhere
// in the parser, a null result means that fail has already recorded the error.
ExprPtr Parser::primary()
{
    const Token& t = peek();
    if (t.kind == TokenKind::IntNumber || t.kind == TokenKind::FloatNumber) {
        ExprPtr e = make(Expr::Kind::Number, t.line, t.text);
        e->isFloat = t.kind == TokenKind::FloatNumber;
        ++pos;
        return e;
    }
    if (isPunct("(")) {
        ++pos;
        ExprPtr e = expression();
        if (!e || !expect(")"))
            return nullptr;
        // No node is made for the parentheses; the grouping survives only in the shape of the
        // tree.
        return e;
    }
    if (t.kind == TokenKind::Identifier) {
        ShaderType type;
        // Type names are tested before plain names, so "float3(...)" becomes a Construct node and
        // not a Call. A cast such as "(float)x" ends up here too and is refused, because no '('
        // follows the type.
        if (shaderBuiltinType(t.text, &type) || structIndex(t.text) >= 0) {
            ExprPtr e = make(Expr::Kind::Construct, t.line, t.text);
            // Cannot fail after the test above; it fills in the type and steps past the name.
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

// Wraps the expression so far in a new node for each suffix, so "a.b[i]" becomes Index(Member(a),
// i). A null primary skips the loop and is returned as it is.
ExprPtr Parser::postfix()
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
            // The indexed expression is adopted before the index is parsed, so args[0] is the base
            // and args[1] the index.
            if (!adopt(i.get(), std::move(e)))
                return nullptr;
            ExprPtr index = expression();
            if (!index || !expect("]"))
                return nullptr;
            if (!adopt(i.get(), std::move(index)))
                return nullptr;
            e = std::move(i);
        } else if (isPunct("++") || isPunct("--")) {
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

ExprPtr Parser::unary()
{
    if (isPunct("-") || isPunct("+") || isPunct("!") || isPunct("++") || isPunct("--")) {
        // A run of prefix operators recurses here without passing through assignment, so it has to
        // count its own nesting.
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
    // Suffixes are parsed below the prefix operators and so bind tighter: "-a.x" is -(a.x).
    return postfix();
}

// Returns -1 for anything that is not a binary operator. As minLevel starts at 0, such a token
// ends the loop in binary.
int Parser::precedence(const Token& t)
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
    return -1;
}

// Parses operators of minLevel or tighter. The right side is asked for level + 1, which makes
// equal levels group to the left: in "a-b-c" the right side of the first '-' is binary(5), which
// stops at the second '-' (level 4), giving (a-b)-c. In "a+b*c" binary(5) does take the '*',
// giving a+(b*c).
ExprPtr Parser::binary(int minLevel)
{
    ExprPtr left = unary();
    while (left) {
        const int level = precedence(peek());
        if (level < minLevel)
            break;
        ExprPtr b = make(Expr::Kind::Binary, peek().line, peek().text);
        ++pos;
        ExprPtr right = binary(level + 1);
        if (!right)
            return nullptr;
        if (!adopt(b.get(), std::move(left)) || !adopt(b.get(), std::move(right)))
            return nullptr;
        left = std::move(b);
    }
    return left;
}

// Both arms are parsed as assignments, so "a ? b : c ? d : e" groups to the right. The operands
// are adopted in the order condition, first arm, second arm.
ExprPtr Parser::ternary()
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

// The entry point for a whole expression. Parentheses, indexes, arguments and arms all come back
// through here, so this one Nest bounds their recursion.
ExprPtr Parser::assignment()
{
    const Nest nest(*this);
    if (!nest.ok)
        return nullptr;
    ExprPtr left = ternary();
    if (!left)
        return nullptr;
    for (const char* op : {"=", "+=", "-=", "*=", "/="}) {
        if (isPunct(op)) {
            // The operator is kept as the node's text; "a += b" is not expanded into a = a + b.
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

} // namespace parse

// Statements and function bodies. A for loop is written as a block holding its
// initialiser, so scopes and GLSL's for-header rules never meet.
#include "platform/shader/shader_emit.h"

namespace glsl
{

// Writes statements and function bodies to the output stream while keeping the scope stack in step
// with the emitted braces. function() opens a scope for the parameters and hands the body to
// statement(), which recurses through nested blocks and uses scoped() for the bodies of branches
// and loops. Expressions are translated to strings before the line that holds them is written.
// After a failure some scopes may stay on the stack, so callers must stop at once.
bool Emitter::condition(const Expr& e, std::string* code)
{
    Value c;
    if (!expr(e, &c))
        return false;
    if (!(c.type == boolType()))
        return fail(e.line, "a condition must be a bool");
    *code = c.code;
    return true;
}

bool Emitter::statement(const Stmt& s, int depth)
{
    const std::string indent = indentFor(depth);
    switch (s.kind) {
    case Stmt::Kind::Empty:
        return true;
    case Stmt::Kind::Decl:
        for (const Declarator& d : s.names) {
            if (s.type.base == BaseType::Sampler2D)
                return fail(d.line, "a sampler2D cannot be a local variable");
            std::string init;
            if (d.init) {
                Value v;
                if (!expr(*d.init, &v) || !coerce(v, s.type, d.line, &init))
                    return false;
            }
            // The name is declared after its initialiser has been translated, so in "float x = x;"
            // the right side means an outer x. This agrees with GLSL, and later names of the same
            // statement can use earlier ones.
            declare(d.name, s.type);
            out << indent << glslType(s.type) << " " << userName(d.name);
            if (d.init)
                out << " = " << init;
            out << ";\n";
        }
        return true;
    case Stmt::Kind::Expression: {
        Value v;
        if (!expr(*s.expr, &v))
            return false;
        out << indent << v.code << ";\n";
        return true;
    }
    case Stmt::Kind::Return: {
        const ShaderType& type = currentFunction->returnType;
        if (!s.expr) {
            if (type.base != BaseType::Void)
                return fail(s.line, "'return' needs a value of type '" + typeName(type) + "'");
            out << indent << "return;\n";
            return true;
        }
        Value v;
        std::string code;
        if (!expr(*s.expr, &v))
            return false;
        if (type.base == BaseType::Void)
            return fail(s.line, "a void function returns no value");
        if (!coerce(v, type, s.line, &code))
            return false;
        out << indent << "return " << code << ";\n";
        return true;
    }
    case Stmt::Kind::Block:
        out << indent << "{\n";
        scopes.emplace_back();
        for (const StmtPtr& child : s.children)
            if (!statement(*child, depth + 1))
                return false;
        scopes.pop_back();
        out << indent << "}\n";
        return true;
    case Stmt::Kind::If: {
        std::string c;
        if (!condition(*s.expr, &c))
            return false;
        out << indent << "if (" << c << ")\n";
        // The bodies always get braces, so an else cannot attach itself to an if nested in the
        // first branch.
        if (!scoped(*s.body, depth))
            return false;
        if (s.elseBody) {
            out << indent << "else\n";
            return scoped(*s.elseBody, depth);
        }
        return true;
    }
    case Stmt::Kind::While: {
        std::string c;
        if (!condition(*s.expr, &c))
            return false;
        out << indent << "while (" << c << ")\n";
        return scoped(*s.body, depth);
    }
    case Stmt::Kind::For: {
        // Written as a block holding the initialiser and a while loop, so the GLSL
        // for-header restrictions do not apply.
        out << indent << "{\n";
        // This scope holds the loop variable through condition, step and body, and ends it with
        // the loop.
        scopes.emplace_back();
        if (s.init && !statement(*s.init, depth + 1))
            return false;
        std::string c = "true";
        if (s.expr && !condition(*s.expr, &c))
            return false;
        std::string step;
        // The step is translated before the body, while only the initialiser's scope is open, so
        // names declared in the body cannot leak into it. With no condition and no step the header
        // reads "for (; true; )".
        if (s.step) {
            Value v;
            if (!expr(*s.step, &v))
                return false;
            step = v.code;
        }
        out << indent << "    for (; " << c << "; " << step << ")\n";
        if (!scoped(*s.body, depth + 1))
            return false;
        scopes.pop_back();
        out << indent << "}\n";
        return true;
    }
    }
    return fail(s.line, "unsupported statement");
}

// A block brings its own braces and scope. Any other statement is wrapped in both, so that a
// declaration used as a branch or loop body ends there.
bool Emitter::scoped(const Stmt& s, int depth)
{
    if (s.kind == Stmt::Kind::Block)
        return statement(s, depth);
    scopes.emplace_back();
    out << indentFor(depth) << "{\n";
    const bool ok = statement(s, depth + 1);
    out << indentFor(depth) << "}\n";
    scopes.pop_back();
    return ok;
}

bool Emitter::function(const Function& fn, bool isEntry)
{
    // Must be set before the body is translated: return statements read the result type from it,
    // and lookupFunction() uses it as the limit of visible functions.
    currentFunction = &fn;
    scopes.emplace_back();
    std::string signature = glslType(fn.returnType) + " " + userName(fn.name) + "(";
    bool first = true;
    for (const Param& p : fn.params) {
        // Skipped parameters still resolve, because emit() has put them in the outermost scope.
        // entry() leaves out the same ones when it builds the call, and the two must stay in
        // agreement.
        if (isEntry && p.qualifier == ParamQualifier::Uniform)
            continue; // globals, declared above
        declare(p.name, p.type);
        // Indexed by the numeric value of ParamQualifier, so the order must follow that enum.
        static const char* qualifiers[] = {"", "out ", "inout ", ""};
        signature += (first ? "" : ", ") + std::string(qualifiers[static_cast<int>(p.qualifier)]) + glslType(p.type) +
                     " " + userName(p.name);
        first = false;
    }
    out << signature << ")\n";
    const bool ok = statement(*fn.body, 0);
    scopes.pop_back();
    currentFunction = nullptr;
    return ok;
}

} // namespace glsl

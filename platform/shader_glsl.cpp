// GLSL 1.20 emitter with the type checks the translation needs. Matrices keep the
// language's row-major meaning by being stored transposed: a float4x4 M becomes a mat4
// G = transpose(M), so M[i] (row i) is G[i], constructors fill the same slots, and
// mul(M, v) = M v is written v * G; mul(v, M) is G * v and mul(A, B) is GB * GA.
// User names get a "u_" prefix so that they never meet GLSL keywords or built-ins; the
// entry becomes u_main and a generated main() moves the semantics in and out.
#include "platform/shader_ast.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace
{

// The result of translating one expression: its GLSL text and its type in the source language.
// Parents combine these values and nothing reaches the output until a statement writes the text.
struct Value {
    std::string code;
    ShaderType type;
    // Marks a number written without a fraction. Its type is float and its text ends in ".0", but
    // coerce can still turn it back into an int.
    bool intLiteral = false;
};

ShaderType floatType(int n = 1)
{
    return ShaderType{BaseType::Float, n, 1, -1};
}
ShaderType boolType()
{
    return ShaderType{BaseType::Bool, 1, 1, -1};
}

std::string userName(const std::string& name)
{
    return "u_" + name;
}

// Indentation for a nesting depth. It stops growing after a few levels, so that the output
// stays in proportion to the program text however deep its loops and blocks go.
std::string indentFor(int depth)
{
    return std::string(static_cast<size_t>(std::min(depth, 8)) * 4, ' ');
}

// Checks and emits in one walk over the tree. Expression methods hand their text up in a Value,
// statement methods append to out, and a false return means that fail has stored a message and the
// walk must stop.
struct Emitter {
    const ProgramAst& program;
    ShaderStage stage;
    std::ostringstream out;
    ShaderDiagnostic error{0, ""};
    bool failed = false;
    // Innermost scope last. The first entry holds the entry function's uniforms and stays for the
    // whole run, which is how helper functions can see them too.
    std::vector<std::map<std::string, ShaderType>> scopes;
    // Set while a function body is being emitted. It supplies the type for return statements and
    // limits which functions a call can see.
    const Function* currentFunction = nullptr;
    std::vector<ShaderUniform> uniforms;

    Emitter(const ProgramAst& program, ShaderStage stage) : program(program), stage(stage) {}

    // Keeps the first message, since later ones would mostly follow from it. It returns false so
    // that a check can report and leave in one statement.
    bool fail(int line, const std::string& message)
    {
        if (!failed) {
            failed = true;
            error = {line, message};
        }
        return false;
    }

    // The type as the program's author writes it, for messages. Emitted code uses glslType
    // instead.
    std::string typeName(const ShaderType& t) const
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

    std::string glslType(const ShaderType& t) const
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
            return userName(program.structs[t.structIndex].name);
        case BaseType::Float:
            break;
        }
        if (t.cols > 1)
            return "mat" + std::to_string(t.rows);
        return t.rows > 1 ? "vec" + std::to_string(t.rows) : "float";
    }

    // Counts what a value supplies to a constructor: 3 for a float3, 16 for a float4x4, 1 for a
    // bool, and 0 for types that cannot be split into numbers.
    int components(const ShaderType& t) const
    {
        return t.isNumeric() || t.base == BaseType::Bool ? t.rows * t.cols : 0;
    }

    // ---- names ----

    const ShaderType* lookup(const std::string& name) const
    {
        // Searches from the inside out, so a local hides a parameter or uniform of the same name.
        for (auto it = scopes.rbegin(); it != scopes.rend(); ++it) {
            auto found = it->find(name);
            if (found != it->end())
                return &found->second;
        }
        return nullptr;
    }
    void declare(const std::string& name, const ShaderType& type) { scopes.back()[name] = type; }

    // ---- conversions ----

    // The value as the target type: scalars widen to vectors, longer vectors are cut to
    // the first components (as the language allows), ints become floats.
    bool coerce(const Value& v, const ShaderType& target, int line, std::string* code)
    {
        if (v.type == target) {
            *code = v.code;
            return true;
        }
        if (target.base == BaseType::Float && target.cols == 1) {
            // A bool is left out, so it does not turn into a number without a constructor.
            if (v.type.isScalar() && v.type.base != BaseType::Bool) {
                // A literal already reads as a float, so only other ints need the cast. For a
                // float3 target the literal 2 gives vec3(2.0) and an int variable i gives
                // vec3(float(u_i)).
                const std::string scalar =
                    v.type.base == BaseType::Int && !v.intLiteral ? "float(" + v.code + ")" : v.code;
                *code = target.rows == 1 ? scalar : glslType(target) + "(" + scalar + ")";
                return true;
            }
            // A float4 given where a float2 is wanted becomes (v).xy. The reverse fails below,
            // since there is nothing to fill the missing components with.
            if (v.type.isVector() && v.type.rows > target.rows) {
                *code = "(" + v.code + ")." + std::string("xyzw").substr(0, target.rows);
                return true;
            }
        }
        // Only an integer literal may become an int, so "3.0" goes back to "3". A float variable
        // or a literal such as 1.5 is refused.
        if (target.base == BaseType::Int && v.type.base == BaseType::Float && v.intLiteral) {
            *code = v.code.substr(0, v.code.size() - 2); // drop the ".0" the literal was given
            return true;
        }
        return fail(line, "cannot convert '" + typeName(v.type) + "' to '" + typeName(target) + "'");
    }

    // ---- expressions ----

    bool expr(const Expr& e, Value* v)
    {
        switch (e.kind) {
        case Expr::Kind::Number:
            // Every number starts out as a float, because GLSL 1.20 does not turn ints into floats
            // in all places. The flag keeps the way back to int open.
            v->type = floatType();
            v->intLiteral = !e.isFloat;
            v->code = e.isFloat ? e.text : e.text + ".0";
            if (e.isFloat && e.text.find_first_of(".eE") == std::string::npos)
                v->code += ".0"; // "2f"
            return true;
        case Expr::Kind::Name: {
            const ShaderType* type = lookup(e.text);
            if (!type)
                return fail(e.line, "undefined name '" + e.text + "'");
            v->type = *type;
            v->code = userName(e.text);
            return true;
        }
        case Expr::Kind::Construct:
            return construct(e, v);
        case Expr::Kind::Call:
            return call(e, v);
        case Expr::Kind::Member:
            return member(e, v);
        case Expr::Kind::Index: {
            Value base, index;
            if (!expr(*e.args[0], &base) || !expr(*e.args[1], &index))
                return false;
            std::string indexCode;
            // Accepts an int expression or an integer literal, so m[1] is written with a plain 1
            // and not 1.0.
            if (!coerce(index, ShaderType{BaseType::Int, 1, 1, -1}, e.line, &indexCode))
                return false;
            // Indexing a matrix yields a row, so the result has as many components as the matrix
            // has columns. A vector yields one float.
            if (base.type.isMatrix())
                v->type = floatType(base.type.cols);
            else if (base.type.isVector())
                v->type = floatType();
            else
                return fail(e.line, "'" + typeName(base.type) + "' cannot be indexed");
            v->code = base.code + "[" + indexCode + "]";
            return true;
        }
        case Expr::Kind::Unary:
        case Expr::Kind::Postfix: {
            Value operand;
            if (!expr(*e.args[0], &operand))
                return false;
            if (e.text == "!") {
                if (!(operand.type == boolType()))
                    return fail(e.line, "'!' needs a bool operand");
            } else if (!operand.type.isNumeric()) {
                return fail(e.line, "'" + e.text + "' needs a numeric operand");
            }
            v->type = operand.type;
            // The brackets keep the tree's grouping whatever surrounds the text. They also keep a
            // double negation as (-(-u_a)), where joined signs would read as a decrement.
            v->code =
                e.kind == Expr::Kind::Unary ? "(" + e.text + operand.code + ")" : "(" + operand.code + e.text + ")";
            return true;
        }
        case Expr::Kind::Binary:
            return binary(e, v);
        case Expr::Kind::Assign:
            return assign(e, v);
        case Expr::Kind::Ternary: {
            Value c, a, b;
            if (!expr(*e.args[0], &c) || !expr(*e.args[1], &a) || !expr(*e.args[2], &b))
                return false;
            if (!(c.type == boolType()))
                return fail(e.line, "the condition of '?' must be a bool");
            // GLSL wants one type on both branches, so c ? 1 : v with a float3 v becomes (u_c ?
            // vec3(1.0) : u_v).
            const ShaderType common = commonType({&a, &b});
            std::string ac, bc;
            if (!coerce(a, common, e.line, &ac) || !coerce(b, common, e.line, &bc))
                return false;
            v->type = common;
            v->code = "(" + c.code + " ? " + ac + " : " + bc + ")";
            return true;
        }
        }
        return fail(e.line, "unsupported expression");
    }

    // The type both operands of a componentwise operation take: the longer vector, or
    // float when all are scalars.
    ShaderType commonType(std::initializer_list<const Value*> values) const
    {
        // Starts from the first value, so a list of equal types, bools included, keeps that type.
        // A longer vector or a matrix then takes over.
        ShaderType common = values.size() ? (*values.begin())->type : floatType();
        for (const Value* v : values) {
            if (v->type.isVector() && (!common.isVector() || v->type.rows > common.rows))
                common = v->type;
            else if (v->type.isMatrix())
                common = v->type;
        }
        // Int survives only among ints. A single float among the values, and that includes a
        // number literal, makes the result float.
        if (common.base == BaseType::Int)
            for (const Value* v : values)
                if (v->type.base == BaseType::Float)
                    common = floatType();
        return common;
    }

    bool binary(const Expr& e, Value* v)
    {
        Value a, b;
        if (!expr(*e.args[0], &a) || !expr(*e.args[1], &b))
            return false;
        const std::string& op = e.text;
        if (op == "&&" || op == "||") {
            // Numbers do not count as truth values here, and neither do they in GLSL.
            if (!(a.type == boolType()) || !(b.type == boolType()))
                return fail(e.line, "'" + op + "' needs bool operands");
            v->type = boolType();
            v->code = "(" + a.code + " " + op + " " + b.code + ")";
            return true;
        }
        if (op == "%")
            return fail(e.line, "'%' is not supported; use fmod");
        if (op == "<" || op == ">" || op == "<=" || op == ">=" || op == "==" || op == "!=") {
            // GLSL's ordering operators take scalars only, and a comparison of vectors would need
            // a rule for joining the results, so vectors are refused for the equality operators as
            // well.
            if (!a.type.isScalar() || !b.type.isScalar())
                return fail(e.line, "'" + op + "' compares scalars only");
            v->type = boolType();
            v->code = "(" + a.code + " " + op + " " + b.code + ")";
            return true;
        }
        if (!a.type.isNumeric() || !b.type.isNumeric())
            return fail(e.line, "'" + op + "' needs numeric operands");
        // Reported as an error although coerce could cut the longer vector, so float3 + float2
        // does not silently lose a component.
        if (a.type.isVector() && b.type.isVector() && a.type.rows != b.type.rows)
            return fail(e.line, "operands of '" + op + "' have different sizes ('" + typeName(a.type) + "' and '" +
                                    typeName(b.type) + "')");
        // Reached by matrix with matrix and by matrix with vector. Matrix with scalar goes on to
        // the general case below, where GLSL applies the scalar to each component.
        if ((a.type.isMatrix() || b.type.isMatrix()) && !a.type.isScalar() && !b.type.isScalar()) {
            if (!(a.type == b.type))
                return fail(e.line, "'" + op + "' between '" + typeName(a.type) + "' and '" + typeName(b.type) +
                                        "'; use mul for matrix products");
            v->type = a.type;
            // Operators act per component on matrices, as on vectors.
            v->code = op == "*" ? "matrixCompMult(" + a.code + ", " + b.code + ")"
                                : "(" + a.code + " " + op + " " + b.code + ")";
            return true;
        }
        // The result takes the wider type, but a scalar operand stays a scalar, since GLSL allows
        // vec3 * float. Only ints get a cast: v * i becomes (u_v * float(u_i)).
        v->type = commonType({&a, &b});
        std::string ac = a.code, bc = b.code;
        if (a.type.base == BaseType::Int && v->type.base == BaseType::Float && !a.intLiteral)
            ac = "float(" + a.code + ")";
        if (b.type.base == BaseType::Int && v->type.base == BaseType::Float && !b.intLiteral)
            bc = "float(" + b.code + ")";
        v->code = "(" + ac + " " + op + " " + bc + ")";
        return true;
    }

    // Follows members and indices down to their root, which must be a name. So v.xy and m[1].x can
    // be assigned, while f().x and (a + b).x cannot.
    bool isLvalue(const Expr& e) const
    {
        if (e.kind == Expr::Kind::Name)
            return true;
        if (e.kind == Expr::Kind::Member || e.kind == Expr::Kind::Index)
            return isLvalue(*e.args[0]);
        return false;
    }

    bool assign(const Expr& e, Value* v)
    {
        if (!isLvalue(*e.args[0]))
            return fail(e.line, "the left side of '" + e.text + "' cannot be assigned");
        Value target, value;
        if (!expr(*e.args[0], &target) || !expr(*e.args[1], &value))
            return false;
        // Compound operators need a scalar or exactly the target's type. Plain assignment is
        // looser and lets coerce cut a longer vector.
        if (e.text != "=" && !value.type.isScalar() && !(value.type == target.type))
            return fail(e.line, "operands of '" + e.text + "' have different types");
        std::string code;
        // A scalar stays as it is for a compound operator, as GLSL spreads it over the components:
        // v *= 2 becomes (u_v *= 2.0).
        if (e.text != "=" && value.type.isScalar() && target.type.isNumeric())
            code = value.code;
        else if (!coerce(value, target.type, e.line, &code))
            return false;
        // GLSL reads *= between matrices as the algebraic product, while the language means it per
        // component. So m *= n is spelled out as (u_m = matrixCompMult(u_m, u_n)).
        if (e.text == "*=" && target.type.isMatrix() && !value.type.isScalar())
            code = "matrixCompMult(" + target.code + ", " + code + ")",
            v->code = "(" + target.code + " = " + code + ")";
        else
            v->code = "(" + target.code + " " + e.text + " " + code + ")";
        // An assignment is itself a value, so it can stand inside a larger expression.
        v->type = target.type;
        return true;
    }

    bool construct(const Expr& e, Value* v)
    {
        if (e.type.base == BaseType::Struct || e.type.base == BaseType::Sampler2D)
            return fail(e.line, "'" + e.text + "' cannot be constructed");
        std::vector<Value> args(e.args.size());
        int total = 0;
        std::string code = glslType(e.type) + "(";
        for (size_t i = 0; i < e.args.size(); ++i) {
            if (!expr(*e.args[i], &args[i]))
                return false;
            // Structs, samplers and void results have no components to give. Ints and bools pass,
            // because GLSL constructors convert them.
            if (!args[i].type.isNumeric() && args[i].type.base != BaseType::Bool)
                return fail(e.line, "'" + typeName(args[i].type) + "' cannot build a '" + e.text + "'");
            total += components(args[i].type);
            code += (i ? ", " : "") + args[i].code;
        }
        const int needed = components(e.type);
        // One scalar may fill a whole vector, as in float4(0). A matrix is excluded because GLSL
        // would place a single scalar on the diagonal only, so a float4x4 needs components for all
        // 16 places.
        const bool broadcast = args.size() == 1 && args[0].type.isScalar() && !e.type.isMatrix();
        // The count has to match exactly: float4(v3, 1) gives 3 + 1 = 4 and passes, float4(v4, 1)
        // gives 5 and does not.
        if (!broadcast && total != needed)
            return fail(e.line, "'" + e.text + "' needs " + std::to_string(needed) + " components, " +
                                    std::to_string(total) + " given");
        v->type = e.type;
        v->code = code + ")";
        return true;
    }

    bool member(const Expr& e, Value* v)
    {
        Value base;
        if (!expr(*e.args[0], &base))
            return false;
        // Struct fields are tried first, and for a struct the search ends here, so what follows
        // deals with swizzles only.
        if (base.type.base == BaseType::Struct) {
            for (const StructField& field : program.structs[base.type.structIndex].fields) {
                if (field.name == e.text) {
                    v->type = field.type;
                    v->code = base.code + "." + userName(field.name);
                    return true;
                }
            }
            return fail(e.line, "'" + typeName(base.type) + "' has no member '" + e.text + "'");
        }
        if (!(base.type.isVector() || (base.type.isScalar() && base.type.base == BaseType::Float)))
            return fail(e.line, "'" + typeName(base.type) + "' has no member '" + e.text + "'");
        const std::string& s = e.text;
        // A swizzle must come from one of these sets as a whole. A mix such as .xg fits neither
        // and ends in the error below.
        const std::string sets[] = {"xyzw", "rgba"};
        bool valid = s.size() >= 1 && s.size() <= 4;
        for (const std::string& set : sets) {
            if (s.find_first_not_of(set) != std::string::npos)
                continue;
            // A letter's place in the set must lie inside the vector: on a float2, z has place 2,
            // which is not below 2, so .z is refused.
            for (char c : s)
                valid = valid && static_cast<int>(set.find(c)) < base.type.rows;
            if (!valid)
                break;
            v->type = floatType(static_cast<int>(s.size()));
            // GLSL 1.20 has no swizzles on a float. The first letter is the sole valid one on a
            // scalar, so f.x is f itself and f.xxx becomes vec3(u_f).
            if (base.type.isScalar())
                v->code = s.size() == 1 ? base.code : glslType(v->type) + "(" + base.code + ")";
            else
                v->code = base.code + "." + s;
            return true;
        }
        return fail(e.line, "invalid swizzle '." + s + "' on '" + typeName(base.type) + "'");
    }

    // Arguments are translated first, then the name is tried as a special form, as a componentwise
    // intrinsic and last as a user function. The special forms win over a user function of the
    // same name, the componentwise ones give way to it.
    bool call(const Expr& e, Value* v)
    {
        std::vector<Value> args(e.args.size());
        for (size_t i = 0; i < e.args.size(); ++i)
            if (!expr(*e.args[i], &args[i]))
                return false;
        const std::string& name = e.text;
        // Records the error itself when the count is wrong, so callers only return. The argument
        // accesses after it rely on that check.
        auto arity = [&](size_t n) {
            return args.size() == n ||
                   fail(e.line, "'" + name + "' takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s"));
        };
        if (name == "mul") {
            if (!arity(2))
                return false;
            const Value& a = args[0];
            const Value& b = args[1];
            // The inner sizes must agree and the outer ones give the result. The three matrix
            // forms swap their operands in the text because the matrices are stored transposed:
            // mul(M, v) becomes (u_v * u_M).
            if (a.type.isMatrix() && b.type.isVector() && b.type.rows == a.type.cols) {
                v->type = floatType(a.type.rows);
                v->code = "(" + b.code + " * " + a.code + ")";
            } else if (a.type.isVector() && b.type.isMatrix() && a.type.rows == b.type.rows) {
                v->type = floatType(b.type.cols);
                v->code = "(" + b.code + " * " + a.code + ")";
            } else if (a.type.isMatrix() && b.type.isMatrix() && a.type.cols == b.type.rows) {
                v->type = a.type;
                v->code = "(" + b.code + " * " + a.code + ")";
            } else if (a.type.isVector() && b.type == a.type) {
                // A product of two vectors is one number. GLSL's own * would multiply component by
                // component, so dot is used.
                v->type = floatType();
                v->code = "dot(" + a.code + ", " + b.code + ")";
            } else {
                return fail(e.line, "no 'mul' for '" + typeName(a.type) + "' and '" + typeName(b.type) + "'");
            }
            return true;
        }
        if (name == "tex2D" || name == "tex2Dproj") {
            if (!arity(2))
                return false;
            const int coords = name == "tex2D" ? 2 : 4;
            if (args[0].type.base != BaseType::Sampler2D)
                return fail(e.line, "the first argument of '" + name + "' must be a sampler2D");
            // The coordinate is not converted, so a float4 passed to tex2D is an error instead of
            // being cut to two components. tex2Dproj also takes a float3, matching the vec3 form
            // of texture2DProj.
            if (!(args[1].type == floatType(coords)) && !(coords == 4 && args[1].type == floatType(3)))
                return fail(e.line, "the coordinate of '" + name + "' must be a float" + std::to_string(coords));
            v->type = floatType(4);
            v->code = (name == "tex2D" ? "texture2D(" : "texture2DProj(") + args[0].code + ", " + args[1].code + ")";
            return true;
        }
        // Kept apart from the table below because their results do not follow the widest argument,
        // and because their arguments must already agree in size: dot of a float3 and a scalar is
        // refused, not widened.
        if (name == "dot" || name == "length" || name == "distance" || name == "cross") {
            const size_t n = name == "length" ? 1 : 2;
            if (!arity(n))
                return false;
            for (const Value& a : args)
                if (!(a.type == args[0].type) || !(a.type.isVector() || a.type.isScalar()) ||
                    a.type.base != BaseType::Float)
                    return fail(e.line, "the arguments of '" + name + "' must be float vectors of one size");
            if (name == "cross" && !(args[0].type == floatType(3)))
                return fail(e.line, "'cross' needs float3 arguments");
            v->type = name == "cross" ? floatType(3) : floatType();
            v->code = name + "(" + args[0].code + (n == 2 ? ", " + args[1].code : "") + ")";
            return true;
        }
        // Componentwise intrinsics: every argument takes the widest argument's type.
        static const std::map<std::string, std::pair<const char*, size_t>> componentwise = {
            {"abs", {"abs", 1}},         {"sign", {"sign", 1}},         {"floor", {"floor", 1}},
            {"ceil", {"ceil", 1}},       {"frac", {"fract", 1}},        {"sin", {"sin", 1}},
            {"cos", {"cos", 1}},         {"tan", {"tan", 1}},           {"asin", {"asin", 1}},
            {"acos", {"acos", 1}},       {"atan", {"atan", 1}},         {"exp", {"exp", 1}},
            {"exp2", {"exp2", 1}},       {"log", {"log", 1}},           {"log2", {"log2", 1}},
            {"sqrt", {"sqrt", 1}},       {"rsqrt", {"inversesqrt", 1}}, {"normalize", {"normalize", 1}},
            {"radians", {"radians", 1}}, {"degrees", {"degrees", 1}},   {"saturate", {"clamp", 1}},
            {"min", {"min", 2}},         {"max", {"max", 2}},           {"pow", {"pow", 2}},
            {"step", {"step", 2}},       {"atan2", {"atan", 2}},        {"reflect", {"reflect", 2}},
            {"clamp", {"clamp", 3}},     {"lerp", {"mix", 3}},          {"smoothstep", {"smoothstep", 3}},
        };
        auto intrinsic = componentwise.find(name);
        // A function that the program defines with this name and argument count takes precedence
        // over the built-in one.
        if (intrinsic != componentwise.end() && !lookupFunction(name, args.size())) {
            if (!arity(intrinsic->second.second))
                return false;
            // Starting from float means that int arguments are converted even when all are ints:
            // abs(i) becomes abs(float(u_i)).
            ShaderType common = floatType();
            for (const Value& a : args) {
                if (!(a.type.isScalar() || a.type.isVector()) || a.type.base == BaseType::Bool)
                    return fail(e.line, "'" + name + "' cannot take a '" + typeName(a.type) + "'");
                if (a.type.isVector() && a.type.rows > common.rows)
                    common = a.type;
            }
            std::string code = std::string(intrinsic->second.first) + "(";
            // Widening each argument makes one GLSL overload fit: lerp(a, b, 0.5) on float3 values
            // becomes mix(u_a, u_b, vec3(0.5)).
            for (size_t i = 0; i < args.size(); ++i) {
                std::string c;
                if (!coerce(args[i], common, e.line, &c))
                    return false;
                code += (i ? ", " : "") + c;
            }
            // The table counts the arguments as written, one for saturate. The bounds are added
            // here, so saturate(x) becomes clamp(u_x, 0.0, 1.0).
            if (name == "saturate")
                code += ", 0.0, 1.0";
            v->type = common;
            v->code = code + ")";
            return true;
        }
        const Function* fn = lookupFunction(name, args.size());
        if (!fn)
            return fail(e.line, "no function '" + name + "' taking " + std::to_string(args.size()) + " arguments");
        // lookupFunction offers the current function as its last choice, so that a self-call gets
        // this message rather than one about an unknown function. GLSL does not allow recursion.
        if (fn == currentFunction)
            return fail(e.line, "'" + name + "' calls itself; recursion is not supported");
        std::string code = userName(name) + "(";
        for (size_t i = 0; i < args.size(); ++i) {
            std::string c;
            // Arguments follow the same rules as an assignment to the parameter: scalars widen and
            // longer vectors are cut.
            if (!coerce(args[i], fn->params[i].type, e.line, &c))
                return false;
            code += (i ? ", " : "") + c;
        }
        v->type = fn->returnType;
        v->code = code + ")";
        return true;
    }

    // Overloads are told apart by argument count alone, and the first match in source order is
    // taken. Argument types play no part in the choice.
    const Function* lookupFunction(const std::string& name, size_t arity) const
    {
        for (const Function& fn : program.functions) {
            if (&fn == currentFunction)
                break; // only functions defined above are visible
            if (fn.name == name && fn.params.size() == arity)
                return &fn;
        }
        if (currentFunction && currentFunction->name == name && currentFunction->params.size() == arity)
            return currentFunction;
        return nullptr;
    }

    // ---- statements ----

    bool condition(const Expr& e, std::string* code)
    {
        Value c;
        if (!expr(e, &c))
            return false;
        // A number is not accepted as a condition: if (x) needs to be written as if (x != 0).
        if (!(c.type == boolType()))
            return fail(e.line, "a condition must be a bool");
        *code = c.code;
        return true;
    }

    // Writes straight to out. On failure the text written so far is incomplete, and the scopes may
    // be left open, so the emitter cannot go on after a false return.
    bool statement(const Stmt& s, int depth)
    {
        const std::string indent = indentFor(depth);
        switch (s.kind) {
        case Stmt::Kind::Empty:
            return true;
        case Stmt::Kind::Decl:
            for (const Declarator& d : s.names) {
                // GLSL allows samplers only as uniforms and as function parameters.
                if (s.type.base == BaseType::Sampler2D)
                    return fail(d.line, "a sampler2D cannot be a local variable");
                std::string init;
                if (d.init) {
                    Value v;
                    // Translated before the name is declared, so in float x = x the right side
                    // means an outer x, or is an undefined name if there is none.
                    if (!expr(*d.init, &v) || !coerce(v, s.type, d.line, &init))
                        return false;
                }
                declare(d.name, s.type);
                // Each name gets a declaration of its own, so float a, b = 1 turns into two lines.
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
            // The returned value is fitted to the declared type, so a function returning float3
            // may return a float4 and loses w.
            if (!coerce(v, type, s.line, &code))
                return false;
            out << indent << "return " << code << ";\n";
            return true;
        }
        case Stmt::Kind::Block:
            out << indent << "{\n";
            // Names declared in the block vanish with this scope. A failure skips the pop, which
            // does no harm because the walk ends there.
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
            // scoped puts braces around a single statement. That also ties an else to its own if
            // when ifs are nested without blocks.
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
            // The loop variable lives in this scope, so it is visible to the condition, the step
            // and the body and gone after the loop.
            scopes.emplace_back();
            if (s.init && !statement(*s.init, depth + 1))
                return false;
            // A missing condition is written as true, which makes the loop run until it is left
            // from inside.
            std::string c = "true";
            if (s.expr && !condition(*s.expr, &c))
                return false;
            // The step is translated before the body, so names declared in the body are not
            // visible to it.
            std::string step;
            if (s.step) {
                Value v;
                if (!expr(*s.step, &v))
                    return false;
                step = v.code;
            }
            // Only the initialiser has moved out of the header. The step stays in it, so it still
            // runs after a continue in the body.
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

    // Gives a loop or branch body its braces and scope. A block brings both itself and passes
    // through unchanged.
    bool scoped(const Stmt& s, int depth)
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

    // ---- semantics ----

    static int semanticIndex(const std::string& semantic, const char* prefix)
    {
        // Gives 0 for the bare prefix, the digit for one from 0 to 7, and -1 otherwise. With
        // prefix TEXCOORD, "TEXCOORD" is 0, "TEXCOORD3" is 3 and "TEXCOORD8" is -1.
        const std::string p = prefix;
        if (semantic.compare(0, p.size(), p) != 0)
            return -1;
        const std::string rest = semantic.substr(p.size());
        if (rest.empty())
            return 0;
        if (rest.size() == 1 && rest[0] >= '0' && rest[0] <= '7')
            return rest[0] - '0';
        return -1;
    }

    // The GLSL built-in an input semantic reads (a vec4 unless size says otherwise).
    bool inputBuiltin(const std::string& semantic, std::string* builtin, int* size) const
    {
        *size = 4;
        int n;
        // The vertex stage reads GL's fixed attributes, so geometry sent through the classic
        // vertex arrays reaches the program without any attribute setup.
        if (stage == ShaderStage::Vertex) {
            if (semantic == "POSITION" || semantic == "POSITION0")
                *builtin = "gl_Vertex";
            else if (semantic == "NORMAL" || semantic == "NORMAL0")
                *builtin = "gl_Normal", *size = 3;
            else if (semantic == "COLOR" || semantic == "COLOR0" || semantic == "DIFFUSE")
                *builtin = "gl_Color";
            else if (semantic == "COLOR1" || semantic == "SPECULAR")
                *builtin = "gl_SecondaryColor";
            else if ((n = semanticIndex(semantic, "TEXCOORD")) >= 0)
                *builtin = "gl_MultiTexCoord" + std::to_string(n);
            else
                return false;
            return true;
        }
        // These are the built-in varyings that a vertex program's outputs feed: what it writes to
        // gl_FrontColor arrives as gl_Color, and gl_TexCoord[n] keeps its index. Fixed-function
        // vertex processing fills them too.
        if (semantic == "COLOR" || semantic == "COLOR0" || semantic == "COL0")
            *builtin = "gl_Color";
        else if (semantic == "COLOR1" || semantic == "COL1")
            *builtin = "gl_SecondaryColor";
        else if ((n = semanticIndex(semantic, "TEXCOORD")) >= 0 || (n = semanticIndex(semantic, "TEX")) >= 0)
            *builtin = "gl_TexCoord[" + std::to_string(n) + "]";
        else if (semantic == "WPOS")
            *builtin = "gl_FragCoord";
        else
            return false;
        return true;
    }

    // The counterpart of inputBuiltin, with its own set of names for each stage. False means that
    // the semantic is unknown as an output of this stage, and the caller words the message.
    bool outputBuiltin(const std::string& semantic, std::string* builtin, int* size) const
    {
        *size = 4;
        int n;
        if (stage == ShaderStage::Vertex) {
            if (semantic == "POSITION" || semantic == "HPOS")
                *builtin = "gl_Position";
            else if (semantic == "COLOR" || semantic == "COLOR0" || semantic == "COL0")
                *builtin = "gl_FrontColor";
            else if (semantic == "COLOR1" || semantic == "COL1")
                *builtin = "gl_FrontSecondaryColor";
            else if ((n = semanticIndex(semantic, "TEXCOORD")) >= 0 || (n = semanticIndex(semantic, "TEX")) >= 0)
                *builtin = "gl_TexCoord[" + std::to_string(n) + "]";
            else if (semantic == "PSIZE")
                *builtin = "gl_PointSize", *size = 1;
            else if (semantic == "FOG" || semantic == "FOGC")
                *builtin = "gl_FogFragCoord", *size = 1;
            else
                return false;
            return true;
        }
        if (semantic == "COLOR" || semantic == "COLOR0" || semantic == "COL")
            *builtin = "gl_FragColor";
        else if (semantic == "DEPTH")
            *builtin = "gl_FragDepth", *size = 1;
        else
            return false;
        return true;
    }

    // A value of n components written to a built-in of size components: vectors are
    // completed as (x, y, 0, 1).
    static std::string widen(const std::string& code, int n, int size)
    {
        // Single-number targets such as gl_FragDepth take the first component of a wider value.
        if (size == 1)
            return n == 1 ? code : code + ".x";
        // Indexed by the component count: one component gets ", 0.0, 0.0, 1.0" and three get ",
        // 1.0". Counts run from 1 to 4, so the first entry just keeps the index direct.
        static const char* tails[] = {"", ", 0.0, 0.0, 1.0", ", 0.0, 1.0", ", 1.0", ""};
        return n == 4 ? code : "vec4(" + code + tails[n] + ")";
    }

    // Fits a built-in of size components to a parameter of n. A float2 from gl_Vertex reads
    // gl_Vertex.xy, and a float4 from gl_Normal becomes vec4(gl_Normal, 0.0), since a direction
    // has no translation part.
    static std::string narrow(const std::string& builtin, int size, int n)
    {
        if (n == size)
            return builtin;
        if (n > size)
            return "vec" + std::to_string(n) + "(" + builtin + std::string(n - size == 1 ? ", 0.0" : "") + ")";
        return builtin + "." + std::string("xyzw").substr(0, n);
    }

    bool writeOutput(const std::string& semantic, const std::string& code, const ShaderType& type, int line,
                     std::vector<std::string>* written)
    {
        std::string builtin;
        int size;
        if (semantic.empty())
            return fail(line, "an output of the entry function has no semantic");
        if (!outputBuiltin(semantic, &builtin, &size))
            return fail(line, "'" + semantic + "' is not an output semantic of a " +
                                  (stage == ShaderStage::Vertex ? "vertex" : "fragment") + " program");
        if (!(type.isScalar() || type.isVector()) || type.base != BaseType::Float)
            return fail(line, "an output with semantic '" + semantic + "' must be a float vector");
        out << "    " << builtin << " = " << widen(code, type.rows, size) << ";\n";
        // Remembered so that entry can tell whether the position was written.
        written->push_back(builtin);
        return true;
    }

    // Writes the GLSL main(): it loads the inputs into locals, calls u_main with them and copies
    // the results to the built-ins. Its argument order must match the signature that function
    // wrote, and both leave the uniforms out.
    bool entry(const Function& fn)
    {
        std::vector<std::string> args;
        std::vector<std::string> written;
        std::ostringstream prelude;
        for (size_t i = 0; i < fn.params.size(); ++i) {
            const Param& p = fn.params[i];
            if (p.qualifier == ParamQualifier::Uniform)
                continue;
            // Numbered by the position in the full parameter list, uniforms included, so the names
            // may skip: a uniform in the middle of three gives p0 and p2. The copy-back loop below
            // builds the same names.
            const std::string local = "p" + std::to_string(i);
            if (!(p.type.isScalar() || p.type.isVector()) || p.type.base != BaseType::Float)
                return fail(p.line, "the varying parameter '" + p.name + "' must be a float vector");
            prelude << "    " << glslType(p.type) << " " << local;
            // An out parameter gets a local without a value, as the program has to write it. An
            // inout parameter is filled here and also copied back after the call.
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
        const ShaderType& ret = fn.returnType;
        // A returned struct is taken apart field by field, and each field needs an output
        // semantic, even one the program does not care about.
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
        for (size_t i = 0, a = 0; i < fn.params.size(); ++i) {
            const Param& p = fn.params[i];
            if (p.qualifier == ParamQualifier::Uniform)
                continue;
            // Out and inout parameters are copied after the return value. If two outputs name the
            // same built-in, the later assignment is the one that stays.
            if (p.qualifier != ParamQualifier::In &&
                !writeOutput(p.semantic, "p" + std::to_string(i), p.type, p.line, &written))
                return false;
            ++a;
        }
        // GLSL leaves the vertex position undefined when nothing writes it, so a program without
        // that output is refused here instead of drawing garbage.
        if (stage == ShaderStage::Vertex && std::find(written.begin(), written.end(), "gl_Position") == written.end())
            return fail(fn.line, "the vertex program has no POSITION output");
        out << "}\n";
        return true;
    }

    bool function(const Function& fn, bool isEntry)
    {
        currentFunction = &fn;
        scopes.emplace_back();
        std::string signature = glslType(fn.returnType) + " " + userName(fn.name) + "(";
        bool first = true;
        for (const Param& p : fn.params) {
            // As globals they are out of the signature, and u_main is called with the varying
            // values alone.
            if (isEntry && p.qualifier == ParamQualifier::Uniform)
                continue; // globals, declared above
            declare(p.name, p.type);
            // Indexed by the numeric value of ParamQualifier, so the order here must follow that
            // enum. A uniform parameter of a helper function becomes an ordinary input.
            static const char* qualifiers[] = {"", "out ", "inout ", ""};
            signature += (first ? "" : ", ") + std::string(qualifiers[static_cast<int>(p.qualifier)]) +
                         glslType(p.type) + " " + userName(p.name);
            first = false;
        }
        out << signature << ")\n";
        const bool ok = statement(*fn.body, 0);
        scopes.pop_back();
        currentFunction = nullptr;
        return ok;
    }

    // Writes structs, then uniforms, then functions in source order, then main(), so that each
    // name is declared before its first use, as GLSL requires.
    bool emit()
    {
        // Keeps the last main found. If there are two, the function loop below meets the earlier
        // one, sees that it is not the entry and reports it.
        const Function* entryFn = nullptr;
        for (const Function& fn : program.functions)
            if (fn.name == "main")
                entryFn = &fn;
        if (!entryFn)
            return fail(1, "no entry function 'main'");

        // GLSL requires the version directive before any other code.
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
        // Not popped at the end of a function, so the uniforms stay visible throughout.
        scopes.emplace_back(); // globals: the entry's uniforms
        for (const Param& p : entryFn->params) {
            if (p.qualifier != ParamQualifier::Uniform)
                continue;
            if (p.type.base == BaseType::Struct || p.type.base == BaseType::Bool)
                return fail(p.line, "the uniform '" + p.name + "' must be a float, vector, matrix or sampler2D");
            // Only the global scope exists at this point, so a hit means that an earlier uniform
            // has the same name.
            if (lookup(p.name))
                return fail(p.line, "the parameter '" + p.name + "' is declared twice");
            declare(p.name, p.type);
            out << "uniform " << glslType(p.type) << " " << userName(p.name) << ";\n";
            // The order of this list is kept by the caller, and the runtime numbers its texture
            // units by it.
            uniforms.push_back({p.name, userName(p.name), p.type});
        }
        for (const Function& fn : program.functions) {
            if (fn.name == "main" && &fn != entryFn)
                return fail(fn.line, "the entry function 'main' is defined twice");
            if (!function(fn, &fn == entryFn))
                return false;
        }
        // Comes last because the generated main() calls u_main.
        return entry(*entryFn);
    }
};

std::string formatListing(const ShaderDiagnostic& d)
{
    return "(line " + std::to_string(d.line) + ") : error: " + d.message + "\n";
}

} // namespace

// out must not be null. It is cleared first and filled with code and uniforms only on success, so
// after a failure it holds the listing and nothing else.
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
    // The emitter keeps a reference to the tree and does not copy it, so program has to outlive
    // it.
    Emitter emitter(program, stage);
    if (!emitter.emit()) {
        out->listing = formatListing(emitter.error);
        return false;
    }
    out->glsl = emitter.out.str();
    out->uniforms = std::move(emitter.uniforms);
    return true;
}

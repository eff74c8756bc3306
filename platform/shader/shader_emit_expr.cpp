// Expressions: names, literals, operators, constructors and member access, with the type
// checks and conversions the language implies.
#include "platform/shader/shader_emit.h"

namespace glsl
{

// Translates expression trees from the leaves up into GLSL text, carrying each node's type beside
// its text. expr() dispatches on the node kind, and the other methods call it back for their
// operands, check the types and join the strings. coerce() performs implicit conversions, while
// commonType() picks the type that mixed operands share. Nothing here writes to the output stream,
// so callers decide where the text goes. Operator results come in parentheses and can be embedded
// without thought for precedence. A false result means that fail() has been called and the text
// must not be used.
bool Emitter::coerce(const Value& v, const ShaderType& target, int line, std::string* code)
{
    if (v.type == target) {
        *code = v.code;
        return true;
    }
    // Only float scalars and vectors accept a conversion here. A matrix target has to match
    // exactly and was settled by the comparison above.
    if (target.base == BaseType::Float && target.cols == 1) {
        if (v.type.isScalar() && v.type.base != BaseType::Bool) {
            // GLSL needs an explicit constructor for an int variable: u_i becomes "float(u_i)",
            // and for a float3 target "vec3(float(u_i))". Bools are excluded above and end in the
            // error.
            const std::string scalar = v.type.base == BaseType::Int && !v.intLiteral ? "float(" + v.code + ")" : v.code;
            *code = target.rows == 1 ? scalar : glslType(target) + "(" + scalar + ")";
            return true;
        }
        // Cutting works in one direction only: a float4 given to a float2 becomes "(code).xy",
        // while a float2 given to a float4 fails.
        if (v.type.isVector() && v.type.rows > target.rows) {
            *code = "(" + v.code + ")." + std::string("xyzw").substr(0, target.rows);
            return true;
        }
    }
    // Whole-number literals are typed as float, so an int target has to recognise them by the
    // flag: "3.0" goes back to "3" in an int declaration or an index. Other floats never become
    // ints implicitly.
    if (target.base == BaseType::Int && v.type.base == BaseType::Float && v.intLiteral) {
        *code = v.code.substr(0, v.code.size() - 2); // drop the ".0" the literal was given
        return true;
    }
    return fail(line, "cannot convert '" + typeName(v.type) + "' to '" + typeName(target) + "'");
}

bool Emitter::expr(const Expr& e, Value* v)
{
    switch (e.kind) {
    case Expr::Kind::Number:
        v->type = floatType();
        // The literal becomes a float but remembers that it was written without a fraction. So 1 /
        // 2 comes out as "(1.0 / 2.0)", while coerce() can still recover the integer.
        v->intLiteral = !e.isFloat;
        v->code = e.isFloat ? e.text : e.text + ".0";
        // A float literal with a point or an exponent, such as 1e3, already reads as a float in
        // GLSL and stays as it is.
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
        // An index must be an int or a whole-number literal; v[2] arrives as "2.0" and is written
        // "u_v[2]". A float variable is refused.
        if (!coerce(index, ShaderType{BaseType::Int, 1, 1, -1}, e.line, &indexCode))
            return false;
        // Indexing the transposed matrix yields a column in GLSL, which is a row of the program's
        // matrix, so the result has as many components as the matrix has columns.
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
        // The parentheses also keep nested signs apart: a negated negation gives "(-(-u_x))" and
        // never the token "--".
        v->code = e.kind == Expr::Kind::Unary ? "(" + e.text + operand.code + ")" : "(" + operand.code + e.text + ")";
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
        // Both branches are brought to one type, because GLSL wants the same type on each side of
        // the colon: c ? v : 0 with a float3 v turns the 0 into "vec3(0.0)".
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

// The first operand's type is the starting point, so two bools or two equal structs keep their own
// type. A longer vector or a matrix replaces it.
ShaderType Emitter::commonType(std::initializer_list<const Value*> values) const
{
    ShaderType common = values.size() ? (*values.begin())->type : floatType();
    for (const Value* v : values) {
        if (v->type.isVector() && (!common.isVector() || v->type.rows > common.rows))
            common = v->type;
        else if (v->type.isMatrix())
            common = v->type;
    }
    // An int result survives only when no operand is a float. Since literals count as floats, an
    // int variable combined with a literal gives float.
    if (common.base == BaseType::Int)
        for (const Value* v : values)
            if (v->type.base == BaseType::Float)
                common = floatType();
    return common;
}

bool Emitter::binary(const Expr& e, Value* v)
{
    Value a, b;
    if (!expr(*e.args[0], &a) || !expr(*e.args[1], &b))
        return false;
    const std::string& op = e.text;
    if (op == "&&" || op == "||") {
        if (!(a.type == boolType()) || !(b.type == boolType()))
            return fail(e.line, "'" + op + "' needs bool operands");
        v->type = boolType();
        v->code = "(" + a.code + " " + op + " " + b.code + ")";
        return true;
    }
    if (op == "%")
        return fail(e.line, "'%' is not supported");
    if (op == "<" || op == ">" || op == "<=" || op == ">=" || op == "==" || op == "!=") {
        // GLSL's == on vectors gives a single bool and not one per component, so vectors are
        // refused rather than given another meaning. An int against a literal, as in "(u_i <
        // 10.0)", relies on the implicit int to float conversion of GLSL 1.20.
        if (!a.type.isScalar() || !b.type.isScalar())
            return fail(e.line, "'" + op + "' compares scalars only");
        v->type = boolType();
        v->code = "(" + a.code + " " + op + " " + b.code + ")";
        return true;
    }
    if (!a.type.isNumeric() || !b.type.isNumeric())
        return fail(e.line, "'" + op + "' needs numeric operands");
    if (a.type.isVector() && b.type.isVector() && a.type.rows != b.type.rows)
        return fail(e.line, "operands of '" + op + "' have different sizes ('" + typeName(a.type) + "' and '" +
                                typeName(b.type) + "')");
    // A matrix with a scalar skips this branch and takes the ordinary path below, where GLSL
    // applies the scalar to each component. Two matrices need care because GLSL's own '*' is the
    // algebraic product, which the program can only ask for through mul.
    if ((a.type.isMatrix() || b.type.isMatrix()) && !a.type.isScalar() && !b.type.isScalar()) {
        if (!(a.type == b.type))
            return fail(e.line, "'" + op + "' between '" + typeName(a.type) + "' and '" + typeName(b.type) +
                                    "'; use mul for matrix products");
        v->type = a.type;
        // Operators act per component on matrices, as on vectors.
        v->code =
            op == "*" ? "matrixCompMult(" + a.code + ", " + b.code + ")" : "(" + a.code + " " + op + " " + b.code + ")";
        return true;
    }
    v->type = commonType({&a, &b});
    std::string ac = a.code, bc = b.code;
    // Only an int variable needs the wrapper. A scalar beside a vector is not widened, since GLSL
    // spreads it by itself: "(u_v * float(u_i))".
    if (a.type.base == BaseType::Int && v->type.base == BaseType::Float && !a.intLiteral)
        ac = "float(" + a.code + ")";
    if (b.type.base == BaseType::Int && v->type.base == BaseType::Float && !b.intLiteral)
        bc = "float(" + b.code + ")";
    v->code = "(" + ac + " " + op + " " + bc + ")";
    return true;
}

// Looks only at the shape of the expression: a name, or any chain of members and indices that ends
// in one. So v.x and m[1].y pass, while f(x).y fails because its base is a call.
bool Emitter::isLvalue(const Expr& e) const
{
    if (e.kind == Expr::Kind::Name)
        return true;
    if (e.kind == Expr::Kind::Member || e.kind == Expr::Kind::Index)
        return isLvalue(*e.args[0]);
    return false;
}

bool Emitter::assign(const Expr& e, Value* v)
{
    if (!isLvalue(*e.args[0]))
        return fail(e.line, "the left side of '" + e.text + "' cannot be assigned");
    Value target, value;
    if (!expr(*e.args[0], &target) || !expr(*e.args[1], &value))
        return false;
    // Compound operators are stricter than plain '='. Assigning a float4 to a float3 cuts it to
    // ".xyz", but adding one with '+=' is an error.
    if (e.text != "=" && !value.type.isScalar() && !(value.type == target.type))
        return fail(e.line, "operands of '" + e.text + "' have different types");
    std::string code;
    if (e.text != "=" && value.type.isScalar() && target.type.isNumeric())
        code = value.code;
    else if (!coerce(value, target.type, e.line, &code))
        return false;
    // Written out as a full assignment, because GLSL's '*=' between matrices would form the
    // algebraic product. The target text therefore appears twice.
    if (e.text == "*=" && target.type.isMatrix() && !value.type.isScalar()) {
        // Per component, as '*' between two matrices.
        v->code = "(" + target.code + " = matrixCompMult(" + target.code + ", " + code + "))";
    } else {
        v->code = "(" + target.code + " " + e.text + " " + code + ")";
    }
    v->type = target.type;
    return true;
}

bool Emitter::construct(const Expr& e, Value* v)
{
    if (e.type.base == BaseType::Struct || e.type.base == BaseType::Sampler2D)
        return fail(e.line, "'" + e.text + "' cannot be constructed");
    std::vector<Value> args(e.args.size());
    int total = 0;
    std::string code = glslType(e.type) + "(";
    for (size_t i = 0; i < e.args.size(); ++i) {
        if (!expr(*e.args[i], &args[i]))
            return false;
        if (!args[i].type.isNumeric() && args[i].type.base != BaseType::Bool)
            return fail(e.line, "'" + typeName(args[i].type) + "' cannot build a '" + e.text + "'");
        // Components are counted across all arguments: float4(v.xy, 0, 1) adds 2 + 1 + 1 to make
        // 4.
        total += components(args[i].type);
        code += (i ? ", " : "") + args[i].code;
    }
    const int needed = components(e.type);
    // A single scalar fills every component of a vector, as float3(1) does in "vec3(1.0)".
    // Matrices are left out because a GLSL matrix built from one scalar sets only the diagonal.
    const bool broadcast = args.size() == 1 && args[0].type.isScalar() && !e.type.isMatrix();
    // The sum must match exactly, so float2(v) with a float3 v is refused although GLSL would drop
    // the surplus.
    if (!broadcast && total != needed)
        return fail(e.line, "'" + e.text + "' needs " + std::to_string(needed) + " components, " +
                                std::to_string(total) + " given");
    v->type = e.type;
    v->code = code + ")";
    return true;
}

bool Emitter::member(const Expr& e, Value* v)
{
    Value base;
    if (!expr(*e.args[0], &base))
        return false;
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
    const std::string sets[] = {"xyzw", "rgba"};
    bool valid = s.size() >= 1 && s.size() <= 4;
    // All letters must come from one set, so ".xg" matches neither and reaches the error. The
    // position within the set must also lie inside the vector: ".z" on a float2 has position 2,
    // which is not below 2.
    for (const std::string& set : sets) {
        if (s.find_first_not_of(set) != std::string::npos)
            continue;
        for (char c : s)
            valid = valid && static_cast<int>(set.find(c)) < base.type.rows;
        if (!valid)
            break;
        v->type = floatType(static_cast<int>(s.size()));
        // GLSL has no swizzles on scalars. Only the first component can pass the check above, so
        // f.xxx becomes a constructor, "vec3(u_f)".
        if (base.type.isScalar())
            v->code = s.size() == 1 ? base.code : glslType(v->type) + "(" + base.code + ")";
        else
            v->code = base.code + "." + s;
        return true;
    }
    return fail(e.line, "invalid swizzle '." + s + "' on '" + typeName(base.type) + "'");
}

} // namespace glsl

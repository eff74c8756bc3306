// Calls: `mul` in its four forms, `tex2D`, the intrinsics and their GLSL names, and the
// program's own helper functions (those defined above the caller).
#include "platform/shader/shader_emit.h"

namespace glsl
{

// Turns a call expression into GLSL text and a result type. call() translates the arguments first,
// through expr(), so a mistake inside an argument is reported before a wrong argument count or an
// unknown name. It then tries the name in a fixed order: mul, tex2D, the functions on vectors of
// one size, the componentwise table, and last the program's own functions. Only the table and the
// program's functions convert their arguments, through coerce(); the earlier groups demand
// matching types. Function lookup depends on currentFunction, which function() sets before it
// translates a body.
bool Emitter::call(const Expr& e, Value* v)
{
    std::vector<Value> args(e.args.size());
    for (size_t i = 0; i < e.args.size(); ++i)
        if (!expr(*e.args[i], &args[i]))
            return false;
    const std::string& name = e.text;
    // Yields true when the count fits; otherwise it records the error and yields false, so a
    // caller only has to return.
    auto arity = [&](size_t n) {
        return args.size() == n ||
               fail(e.line, "'" + name + "' takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s"));
    };
    if (name == "mul") {
        if (!arity(2))
            return false;
        // The three products with a matrix all emit b before a, because a transposed product has
        // its factors reversed: mul(M, p) gives "(u_p * u_M)" and mul(p, M) gives "(u_M * u_p)".
        // Only the shape checks and result types differ. Scalars match no form and are refused.
        const Value& a = args[0];
        const Value& b = args[1];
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
            v->type = floatType();
            v->code = "dot(" + a.code + ", " + b.code + ")";
        } else {
            return fail(e.line, "no 'mul' for '" + typeName(a.type) + "' and '" + typeName(b.type) + "'");
        }
        return true;
    }
    if (name == "tex2D") {
        if (!arity(2))
            return false;
        if (args[0].type.base != BaseType::Sampler2D)
            return fail(e.line, "the first argument of 'tex2D' must be a sampler2D");
        // The type must match exactly. A float4 coordinate is refused here, although coerce()
        // would cut it to two components elsewhere.
        if (!(args[1].type == floatType(2)))
            return fail(e.line, "the coordinate of 'tex2D' must be a float2");
        v->type = floatType(4);
        v->code = "texture2D(" + args[0].code + ", " + args[1].code + ")";
        return true;
    }
    if (name == "dot" || name == "length" || name == "distance" || name == "cross") {
        const size_t n = name == "length" ? 1 : 2;
        if (!arity(n))
            return false;
        // Comparing each argument with the first keeps all sizes equal, with no widening or
        // cutting. A literal such as 5 passes because it is typed as float, while an int variable
        // does not.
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
    // A program function with the same name and argument count wins over the intrinsic. With
    // another count it does not, and the arity check below applies.
    if (intrinsic != componentwise.end() && !lookupFunction(name, args.size())) {
        if (!arity(intrinsic->second.second))
            return false;
        // Starting from a plain float means that ints are computed as floats, and a scalar spreads
        // to the widest vector: clamp(v, 0, 1) with a float3 v becomes "clamp(u_v, vec3(0.0),
        // vec3(1.0))". A shorter vector cannot be widened, so coerce() rejects it.
        ShaderType common = floatType();
        for (const Value& a : args) {
            if (!(a.type.isScalar() || a.type.isVector()) || a.type.base == BaseType::Bool)
                return fail(e.line, "'" + name + "' cannot take a '" + typeName(a.type) + "'");
            if (a.type.isVector() && a.type.rows > common.rows)
                common = a.type;
        }
        std::string code = std::string(intrinsic->second.first) + "(";
        for (size_t i = 0; i < args.size(); ++i) {
            std::string c;
            if (!coerce(args[i], common, e.line, &c))
                return false;
            code += (i ? ", " : "") + c;
        }
        if (name == "saturate")
            code += ", 0.0, 1.0";
        v->type = common;
        v->code = code + ")";
        return true;
    }
    const Function* fn = lookupFunction(name, args.size());
    if (!fn)
        return fail(e.line, "no function '" + name + "' taking " + std::to_string(args.size()) + " arguments");
    // Direct recursion is the only kind to catch here: lookupFunction() stops at the current
    // function, so two functions can never call each other.
    if (fn == currentFunction)
        return fail(e.line, "'" + name + "' calls itself; recursion is not supported");
    std::string code = userName(name) + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        std::string c;
        if (!coerce(args[i], fn->params[i].type, e.line, &c))
            return false;
        code += (i ? ", " : "") + c;
    }
    v->type = fn->returnType;
    v->code = code + ")";
    return true;
}

// Overloads are told apart by name and argument count alone, and the first match in program order
// is returned. The current function is found by address, so currentFunction must point into
// program.functions and not at a copy. It is returned when nothing above matches, so that call()
// can report recursion and not an unknown name.
const Function* Emitter::lookupFunction(const std::string& name, size_t arity) const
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

} // namespace glsl

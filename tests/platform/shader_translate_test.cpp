// The program translator on its own: tokens, the uniforms it exposes, and the listings
// it gives for texts that are not valid programs.
#include "platform/shader/shader_translate.h"

#include "engine/graphics/render/shaders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Feeds program texts to shaderLex and shaderTranslate and checks the tokens, uniforms, GLSL and
// error listings that come back. Each translation writes into a fresh ShaderTranslation; a refused
// text has to leave its exact reason in listing and nothing in glsl. The texts run from the demo's
// two programs through short faulty snippets to generated ones. nested() builds the deep texts and
// kNestings lists its kinds once, so the accepting and the refusing depth tests cover the same
// shapes.
TEST(ShaderLexer, SplitsTokensAndCountsLines)
{
    std::vector<Token> tokens;
    std::string error;
    int line = 0;
    ASSERT_TRUE(shaderLex("a.xy+=1.5e-1f; // note\n/* two\n lines */ b<=.5 3 x--", &tokens, &error, &line));
    struct Expected {
        TokenKind kind;
        const char* text;
        int line;
    };
    const Expected expected[] = {
        {TokenKind::Identifier, "a", 1},
        {TokenKind::Punct, ".", 1},
        {TokenKind::Identifier, "xy", 1},
        {TokenKind::Punct, "+=", 1},
        {TokenKind::FloatNumber, "1.5e-1", 1},
        {TokenKind::Punct, ";", 1},
        {TokenKind::Identifier, "b", 3},
        {TokenKind::Punct, "<=", 3},
        {TokenKind::FloatNumber, ".5", 3},
        {TokenKind::IntNumber, "3", 3},
        {TokenKind::Identifier, "x", 3},
        {TokenKind::Punct, "--", 3},
        {TokenKind::End, "", 3},
    };
    // Stops here on a mismatch, because the loop below runs to tokens.size() and a longer token
    // list would index past the end of expected.
    ASSERT_EQ(tokens.size(), std::size(expected));
    for (size_t i = 0; i < tokens.size(); ++i) {
        EXPECT_EQ(tokens[i].kind, expected[i].kind) << i;
        EXPECT_EQ(tokens[i].text, expected[i].text) << i;
        EXPECT_EQ(tokens[i].line, expected[i].line) << i;
    }
}

TEST(ShaderLexer, RejectsStrayCharacters)
{
    std::vector<Token> tokens;
    std::string error;
    int line = 0;
    EXPECT_FALSE(shaderLex("float a;\n\nfloat b @ 2;", &tokens, &error, &line));
    EXPECT_EQ(line, 3);
    EXPECT_EQ(error, "unexpected character '@'");
}

// Reads in binary mode so that the comparison is byte for byte, with no newline conversion. A file
// that cannot be opened, for example when the working directory is not the one the relative paths
// expect, gives an empty string, so the caller has to check for that.
std::string readText(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The demo's two programs give exactly the GLSL kept beside this test, so a change in the
// translator that alters what the demo runs shows here first.
TEST(ShaderTranslate, DemoProgramsGiveTheKeptGlsl)
{
    struct Case {
        const char* source;
        ShaderStage stage;
        const char* kept;
    };
    const Case cases[] = {
        {vertexProgramSource, ShaderStage::Vertex, "tests/platform/translated/vertex_program.glsl"},
        {edgeProgramSource, ShaderStage::Fragment, "tests/platform/translated/edge_program.glsl"},
    };
    for (const Case& c : cases) {
        const std::string kept = readText(c.kept);
        ASSERT_FALSE(kept.empty()) << c.kept;
        ShaderTranslation out;
        ASSERT_TRUE(shaderTranslate(c.source, c.stage, &out)) << out.listing;
        EXPECT_EQ(out.glsl, kept) << c.kept;
    }
}

TEST(ShaderTranslate, EntryUniformsInOrderWithTheirTypes)
{
    const char* text = "float4 main(float2 t : TEXCOORD0, uniform sampler2D tex, uniform float k,\n"
                       "            uniform float3 tint, uniform float4x4 m) : COLOR0\n"
                       "{ return tex2D(tex, t) * k * float4(tint, 1) + m[0]; }";
    ShaderTranslation out;
    ASSERT_TRUE(shaderTranslate(text, ShaderStage::Fragment, &out)) << out.listing;
    // t carries a semantic and no uniform keyword, so only the other four parameters count. A
    // wrong size ends the test, since the lines below index the vector.
    ASSERT_EQ(out.uniforms.size(), 4u);
    EXPECT_EQ(out.uniforms[0].name, "tex");
    EXPECT_EQ(out.uniforms[0].type.base, BaseType::Sampler2D);
    EXPECT_EQ(out.uniforms[1].name, "k");
    EXPECT_TRUE(out.uniforms[1].type.isScalar());
    // A vector keeps its length in rows, so float3 reads 3 here.
    EXPECT_EQ(out.uniforms[2].type.rows, 3);
    EXPECT_TRUE(out.uniforms[3].type.isMatrix());
    // Searching backwards from position 0 can match only at the very start, so 0 means the GLSL
    // begins with the version line.
    EXPECT_EQ(out.glsl.rfind("#version 120\n", 0), 0u) << "a mat2 from a mat4 needs GLSL 1.20";
    EXPECT_TRUE(out.listing.empty());
}

// Each text is wrong in one place; the listing names the line and the fault.
TEST(ShaderTranslate, ListingsNameTheLine)
{
    struct Case {
        ShaderStage stage;
        const char* text;
        const char* listing;
    };
    const Case cases[] = {
        {ShaderStage::Fragment, "float4 main() : COLOR0\n{\n  return float4(1, 1, 1, 1)\n}",
         "(line 4) : error: expected ';' before '}'\n"},
        {ShaderStage::Fragment, "float4 main() : COLOR0 {\n  float a, b;\n  return float4(a, b, c, 1);\n}",
         "(line 3) : error: undefined name 'c'\n"},
        {ShaderStage::Fragment, "float4 main(float2 t : TEXCOORD0) : COLOR0 {\n\n  return t.xyzw;\n}",
         "(line 3) : error: invalid swizzle '.xyzw' on 'float2'\n"},
        {ShaderStage::Fragment, "float4 main() : COLOR0 {\n  return float4(1, 2, 3);\n}",
         "(line 2) : error: 'float4' needs 4 components, 3 given\n"},
        {ShaderStage::Vertex,
         "float4 main(float4 p : POSITION, uniform float4x4 m) : POSITION {\n"
         "  return mul(m, p.xy);\n}",
         "(line 2) : error: no 'mul' for 'float4x4' and 'float2'\n"},
        {ShaderStage::Vertex, "float4 main(float4 p : POSITION) : TEXCOORD0 {\n  return p;\n}",
         "(line 1) : error: the vertex program has no POSITION output\n"},
        {ShaderStage::Fragment, "float4 main(float4 p : POSITION) : COLOR0 {\n  return p;\n}",
         "(line 1) : error: 'POSITION' is not an input semantic of a fragment program\n"},
        {ShaderStage::Fragment, "float4 helper() { return 0; }", "(line 1) : error: no entry function 'main'\n"},
        {ShaderStage::Fragment, "float3 half3(float3 v) { return v; }", "(line 1) : error: 'half3' is a type name\n"},
        {ShaderStage::Fragment, "#define X 1\nfloat4 main() : COLOR0 { return X; }",
         "(line 1) : error: preprocessor directives are not supported\n"},
        {ShaderStage::Fragment, "float4 main() : COLOR0 {\n  /* open\n  return 1;\n}",
         "(line 2) : error: unterminated comment\n"},
        {ShaderStage::Fragment, "float4 main() : COLOR0 {\n  float2 a = 1;\n  a + float3(1, 2, 3);\n  return 1;\n}",
         "(line 3) : error: operands of '+' have different sizes ('float2' and 'float3')\n"},
        {ShaderStage::Fragment, "float4 main() : COLOR0 {\n  float a;\n  float2(1, 2) = a;\n  return a;\n}",
         "(line 3) : error: the left side of '=' cannot be assigned\n"},
        {ShaderStage::Fragment, "float4 main(uniform float4x4 m) : COLOR0 {\n  return m * float4(1, 1, 1, 1);\n}",
         "(line 2) : error: '*' between 'float4x4' and 'float4'; use mul for matrix products\n"},
        {ShaderStage::Fragment, "float4 main() : COLOR0 {\n  return tex2D(1, float2(0, 0));\n}",
         "(line 2) : error: the first argument of 'tex2D' must be a sampler2D\n"},
        {ShaderStage::Fragment,
         "float4 main(float2 t : TEXCOORD0, uniform sampler2D s) : COLOR0 {\n  return tex2Dproj(s, float4(t, 0, "
         "1));\n}",
         "(line 2) : error: no function 'tex2Dproj' taking 2 arguments\n"},
        {ShaderStage::Vertex, "float4 main(float4 p : POSITION, out float f : FOG) : POSITION {\n  return p;\n}",
         "(line 1) : error: 'FOG' is not an output semantic of a vertex program\n"},
        {ShaderStage::Fragment, "float4 main() : DEPTH {\n  return 1;\n}",
         "(line 1) : error: 'DEPTH' is not an output semantic of a fragment program\n"},
        {ShaderStage::Fragment, "float f(float x) {\n  return f(x);\n}\nfloat4 main() : COLOR0 { return f(1); }",
         "(line 2) : error: 'f' calls itself; recursion is not supported\n"},
        {ShaderStage::Fragment, "float4 main(float2 t : TEXCOORD0) : COLOR0 {\n  if (t.x) return 1;\n  return 0;\n}",
         "(line 2) : error: a condition must be a bool\n"},
        {ShaderStage::Fragment, "float4 main(float2 t : TEXCOORD0) : COLOR0 {\n  return t.x % 2;\n}",
         "(line 2) : error: '%' is not supported\n"},
    };
    for (const Case& c : cases) {
        ShaderTranslation out;
        EXPECT_FALSE(shaderTranslate(c.text, c.stage, &out)) << c.text;
        // Whole-string equality also demands a single message for each text; a follow-on error
        // would lengthen the listing.
        EXPECT_EQ(out.listing, c.listing) << c.text;
        EXPECT_TRUE(out.glsl.empty());
    }
}

// Texts nested n levels deep in one way each, the nesting on line 2.
std::string nested(const std::string& kind, int n)
{
    auto repeat = [](const std::string& piece, int times) {
        std::string out;
        for (int i = 0; i < times; ++i)
            out += piece;
        return out;
    };
    const std::string head = "float4 main(float2 t : TEXCOORD0) : COLOR0 {\n";
    std::string body;
    // Each branch gives a valid program at small n: calls with n = 2 makes "return
    // abs(abs(t.x));". A kind without a branch would leave body empty, so a new name in kNestings
    // needs one here too.
    if (kind == "parentheses")
        body = "  return " + repeat("(", n) + "t.x" + repeat(")", n) + ";";
    else if (kind == "calls")
        body = "  return " + repeat("abs(", n) + "t.x" + repeat(")", n) + ";";
    else if (kind == "signs")
        body = "  return " + repeat("- ", n) + "t.x;";
    else if (kind == "sum")
        body = "  return t.x" + repeat(" + t.y", n) + ";";
    else if (kind == "swizzles")
        body = "  return t.x" + repeat(".x", n) + ";";
    else if (kind == "blocks")
        body = "  " + repeat("{", n) + repeat("}", n) + " return 1;";
    else if (kind == "ifs")
        body = "  " + repeat("if (t.x < 1) ", n) + "t.x += 1; return 1;";
    else if (kind == "loops")
        body = "  float s = 0; " + repeat("for (float i = 0; i < 2; i++) ", n) + "s += 1; return s;";
    return head + body + "\n}\n";
}

const char* const kNestings[] = {"parentheses", "calls", "signs", "sum", "swizzles", "blocks", "ifs", "loops"};

TEST(ShaderTranslate, NestingWellBeyondRealProgramsTranslates)
{
    for (const char* kind : kNestings) {
        ShaderTranslation out;
        // Accepting 240 here and refusing 300 below brackets the limit for every kind. The string
        // made by nested() lives until the end of the full expression, so its pointer stays valid
        // for the whole call.
        EXPECT_TRUE(shaderTranslate(nested(kind, 240).c_str(), ShaderStage::Fragment, &out)) << kind << out.listing;
    }
}

TEST(ShaderTranslate, TooDeepNestingIsRefusedWithAListing)
{
    for (const char* kind : kNestings) {
        // 300 lies a little beyond the accepted 240; 100000 checks that the refusal is still an
        // ordinary listing at a depth where unbounded recursion could exhaust the stack.
        for (int depth : {300, 100000}) {
            ShaderTranslation out;
            EXPECT_FALSE(shaderTranslate(nested(kind, depth).c_str(), ShaderStage::Fragment, &out)) << kind;
            EXPECT_EQ(out.listing, "(line 2) : error: nesting too deep\n") << kind << " " << depth;
            EXPECT_TRUE(out.glsl.empty());
        }
    }
}

TEST(ShaderTranslate, OutputGrowsInProportionToTheText)
{
    // Nested loops, and many copies of them: the GLSL stays within a fixed factor of the text.
    for (int depth : {60, 240}) {
        const std::string text = nested("loops", depth);
        ShaderTranslation out;
        ASSERT_TRUE(shaderTranslate(text.c_str(), ShaderStage::Fragment, &out)) << out.listing;
        // At depth 240 the text has 7280 characters, so the limit is 72800. Giving each loop its
        // own line, indented four spaces more than the last, would cost 4 * (1 + ... + 240) =
        // 115680 in spaces alone. Growth with the square of the depth therefore fails here, while
        // at depth 60 it would cost just 7320 of 18800.
        EXPECT_LT(out.glsl.size(), 10 * text.size()) << depth << " deep";
    }
    std::string many = "float4 main(float2 t : TEXCOORD0) : COLOR0 {\n  float s = 0;\n";
    // Each copy is 100 loops deep, well under the accepted 240, but together they make 20000
    // loops. A depth count that did not come back down after each statement would refuse this
    // text.
    for (int copy = 0; copy < 200; ++copy) {
        many += "  ";
        for (int i = 0; i < 100; ++i)
            many += "for (float i = 0; i < 2; i++) ";
        many += "s += 1;\n";
    }
    many += "  return s;\n}\n";
    ShaderTranslation out;
    ASSERT_TRUE(shaderTranslate(many.c_str(), ShaderStage::Fragment, &out)) << out.listing;
    EXPECT_LT(out.glsl.size(), 10 * many.size());
}

} // namespace

// The shader runtime on the headless GL: translated programs compute what their texts
// say (precedence, swizzles, mul order, intrinsics, struct outputs), parameters reach
// them, the stages bind one at a time, and profile support follows the extensions.
#include "platform/shader/shader_runtime.h"

#include "engine/base/gl.h"
#include "engine/graphics/render/shaders.h"
#include "tests/gl_fixture.h"

#include <array>
#include <cmath>
#include <string>

namespace
{

using Rgba = std::array<float, 4>;

// Fixture for tests that judge a shader by the pixels it draws. Each test has its own shader
// context on a 32 x 32 target. The usual path is load(), set parameters, bind the program, enable
// its profile, quad(), disable the profile, then at() or readPixels() for the result. Binding
// alone does not switch a stage on, and a profile left enabled would carry over into the next
// draw.
class ShaderRuntimeTest : public GLTest
{
  protected:
    // The 32 is repeated in the viewport set by SetUp() and in the pixel arithmetic of the matrix
    // test, so the three have to change together.
    GLFixtureConfig config() const override { return screenConfig(32, 32, 1.0f); }
    // The base set-up goes first because everything after it needs a current GL context. Clearing
    // to alpha 0 matters: the matrix test tells pixels the quad missed from those it covered by
    // alpha alone.
    void SetUp() override
    {
        GLTest::SetUp();
        context = shaderContextCreate();
        glViewport(0, 0, 32, 32);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The reverse of SetUp(): the shader context goes while the GL context beneath it still
    // exists.
    void TearDown() override
    {
        shaderContextDestroy(context);
        GLTest::TearDown();
    }

    // Creates and loads a program and fails the test with the listing and the source if it does
    // not compile. The non-null check is not enough by itself, since a text with a syntax error
    // still yields a program and the error shows only after shaderProgramLoad(). The checks are
    // EXPECTs because ASSERT cannot be used in a function that returns a value, so a failure is
    // reported and the test runs on.
    ShaderProgram* load(const char* text, ShaderProfile profile)
    {
        ShaderProgram* program = shaderProgramCreate(context, text, profile);
        EXPECT_NE(program, nullptr);
        shaderProgramLoad(program);
        ShaderError error;
        shaderLastError(&error);
        EXPECT_EQ(error, ShaderError::None) << shaderLastListing(context) << "\n" << text;
        return program;
    }

    // A full-viewport quad with texture coordinates 0..1 on unit 0.
    static void quad()
    {
        // Each glVertex2f takes the attributes current at that moment, so a corner's texture
        // coordinate has to come before it. Colour and normal are not set here, which lets a test
        // choose them once for all four corners. The corners reach the viewport's edges only while
        // the matrices, or the vertex program in use, leave positions unchanged.
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(-1, -1);
        glTexCoord2f(1, 0);
        glVertex2f(1, -1);
        glTexCoord2f(1, 1);
        glVertex2f(1, 1);
        glTexCoord2f(0, 1);
        glVertex2f(-1, 1);
        glEnd();
    }

    // One pixel as channels from 0 to 1. The values are bytes divided by 255, so a drawn 0.5 comes
    // back as about 0.498 or 0.502; compare with expectColour(), not for equality.
    Rgba at(int x, int y)
    {
        const auto p = readPixels(x, y, 1, 1);
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    }

    // Runs a fragment program whose entry receives u = (0.1, 0.2, 0.3, 0.4) and the
    // matrix m with rows (0.1, 0.2) and (0.3, 0.4), and returns the colour it draws.
    Rgba evaluate(const std::string& body)
    {
        // The body becomes the whole of main, so it must return a float4 itself and may declare
        // locals. The line break before the closing brace keeps the brace out of any line comment
        // that ends a body.
        const std::string text =
            "float4 main(float2 t : TEXCOORD0, uniform float4 u, uniform float2x2 m) : COLOR0\n{\n" + body + "\n}";
        ShaderProgram* program = load(text.c_str(), ShaderProfile::ARBFP1);
        const float u[4] = {0.1f, 0.2f, 0.3f, 0.4f};
        // Listed row by row: the first two numbers are row 0. The matrix is not symmetric, so
        // swapping rows and columns changes results.
        const float m[4] = {0.1f, 0.2f, 0.3f, 0.4f};
        shaderSetFloats(shaderNamedParameter(program, "u"), u, 4);
        shaderSetMatrix(shaderNamedParameter(program, "m"), m);
        shaderBindProgram(program);
        shaderEnableProfile(ShaderProfile::ARBFP1);
        quad();
        shaderDisableProfile(ShaderProfile::ARBFP1);
        // Any pixel would do, since the bodies used here do not read t and give one colour over
        // the whole quad; the middle is well away from the edges. Each call covers the last one's
        // output, so no clear is needed between calls.
        return at(16, 16);
    }

    // Hides the base fixture's member of the same name, which holds the headless GL context.
    // Inside this class and its tests, the plain name means the shader context.
    ShaderContext* context = nullptr;
};

// Allows one and a half steps of an 8-bit channel. Storing a value can already cost half a step
// (0.3 * 255 is 76.5, kept as 76 or 77), and the remaining step leaves room for shader arithmetic.
void expectColour(const Rgba& got, const Rgba& want, const std::string& what)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], want[i], 1.5 / 255) << what << " channel " << i;
}

// A fragment program body for evaluate() and the colour it must draw.
struct BodyCase {
    // Becomes the inside of main, and also serves as the label when a channel is wrong.
    const char* body;
    // Has to lie within 0 to 1 in every channel, because the target clamps anything outside and
    // would hide a wrong value.
    Rgba want;
};

TEST_F(ShaderRuntimeTest, ExpressionsComputeWhatTheTextSays)
{
    // Worked examples: mul(m, (1, 0.5)) is (0.1 + 0.1, 0.3 + 0.2) = (0.2, 0.5), while mul((1,
    // 0.5), m) is (0.1 + 0.15, 0.2 + 0.2) = (0.25, 0.4), so a swapped order shows. Likewise mul(m,
    // m) starts with 0.01 + 0.06 = 0.07, but m * m starts with 0.1 * 0.1 = 0.01. In the write mask
    // case, o.xz = u.yw puts 0.2 in x and 0.4 in z and leaves y and w alone.
    const BodyCase cases[] = {
        // precedence and associativity
        {"return float4(0.1 + 0.2 * 2, (0.1 + 0.2) * 2, 1 - 0.25 - 0.25, 1.0 / 4 / 0.5);", {0.5f, 0.6f, 0.5f, 0.5f}},
        {"return float4(-0.25 + 0.75, -(0.25 - 0.75), 2 * -0.1 + 0.5, 1 > 2 ? 0.0 : 1.0);", {0.5f, 0.5f, 0.3f, 1}},
        // swizzles, write masks, scalar broadcast
        {"return u.wzyx;", {0.4f, 0.3f, 0.2f, 0.1f}},
        {"return float4(u.rr, u.ga);", {0.1f, 0.1f, 0.2f, 0.4f}},
        {"float4 o = u; o.xz = u.yw; return o;", {0.2f, 0.2f, 0.4f, 0.4f}},
        {"float4 o = 0.5; o.w = u.x.x; return o;", {0.5f, 0.5f, 0.5f, 0.1f}},
        // mul keeps the row-major meaning: mul(m, v) = m v, mul(v, m) = v m
        {"return float4(mul(m, float2(1, 0.5)), mul(float2(1, 0.5), m));", {0.2f, 0.5f, 0.25f, 0.4f}},
        {"return float4(m[1], m[0].y, mul(mul(m, m), float2(1, 0)).x);", {0.3f, 0.4f, 0.2f, 0.07f}},
        {"float2x2 n = float2x2(0.5, 0, 0.25, 1); return float4(mul(n, float2(1, 0.5)), n[1]);",
         {0.5f, 0.75f, 0.25f, 1}},
        // intrinsics
        {"return float4(lerp(0.2, 0.6, 0.5), clamp(1.5, 0, 1), abs(-0.3), saturate(-2));", {0.4f, 1, 0.3f, 0}},
        {"return float4(lerp(u.xy, u.zw, 0.5), dot(u.xy, float2(1, 1)), max(u.x, u.w));", {0.2f, 0.3f, 0.3f, 0.4f}},
        // matrices act per component under the operators, '*=' included
        {"float2x2 n = m; n *= m; return float4(n[0], n[1]);", {0.01f, 0.04f, 0.09f, 0.16f}},
        {"float2x2 n = m * m + m; return float4(n[0], n[1]);", {0.11f, 0.24f, 0.39f, 0.56f}},
        {"float2x2 n = m; n *= 2; return float4(n[1], n[0]);", {0.6f, 0.8f, 0.2f, 0.4f}},
        // vector indexing, a while loop over an int, the logical operators
        {"return float4(u[3], u[0], 0, 1);", {0.4f, 0.1f, 0, 1}},
        {"float s = 0; int i = 0; while (i < 3) { s += 0.25; i++; }"
         "return float4(s, !(s > 1) ? 1.0 : 0.0, s > 0.5 && s < 1 ? 1.0 : 0.0, s < 0.5 || s > 2 ? 1.0 : 0.0);",
         {0.75f, 1, 1, 0}},
        // const is accepted and dropped; half and fixed are float; bool locals, vector ternaries
        {"const half2 h = u.xy; fixed f = 0.5; return float4(h, f, 1);", {0.1f, 0.2f, 0.5f, 1}},
        {"bool far = u.x > 0.5; return far ? float4(1, 1, 1, 1) : u;", {0.1f, 0.2f, 0.3f, 0.4f}},
        // several names in one declaration, initialisers that use earlier names
        {"float a = 0.25, b = a * 2, c; c = b - a; return float4(a, b, c, 1);", {0.25f, 0.5f, 0.25f, 1}},
        // control flow
        {"float s = 0; for (float i = 0; i < 4; i++) s += 0.125; if (s > 0.4) s = s * 2; else s = 0;"
         "return float4(s, 0, 0, 1);",
         {1, 0, 0, 1}},
    };
    for (const BodyCase& c : cases)
        expectColour(evaluate(c.body), c.want, c.body);
    // Checked once after the loop, so a GL error reported here does not say which body raised it.
    expectNoGLError();
}

// Every intrinsic the language offers, each at a point where a wrong GLSL mapping shows.
TEST_F(ShaderRuntimeTest, IntrinsicsComputeTheirFunctions)
{
    // Results that would be clamped are shifted into range: acos(0.5) is 1.0472, so 0.5 is taken
    // off, and sign(-2) + 1.5 gives 0.5. Arguments are picked to expose mix-ups: atan2(0.5, 2) is
    // atan(0.25) = 0.2450, whereas swapped arguments would saturate to 1, and log(2) = 0.6931 is
    // the natural logarithm. The smoothstep at 0.25 is 3 * 0.0625 - 2 * 0.015625 = 0.15625.
    const BodyCase cases[] = {
        {"return float4(sin(0.5), cos(0.5), tan(0.5), asin(0.5));", {0.4794f, 0.8776f, 0.5463f, 0.5236f}},
        {"return float4(acos(0.5) - 0.5, atan(0.5), atan2(0.5, 2), exp(-1));", {0.5472f, 0.4636f, 0.2450f, 0.3679f}},
        {"return float4(exp2(-1), log(2), log2(1.5), sqrt(0.25));", {0.5f, 0.6931f, 0.5850f, 0.5f}},
        {"return float4(rsqrt(16), frac(1.25), floor(1.75) - 0.5, ceil(0.25) - 0.5);", {0.25f, 0.25f, 0.5f, 0.5f}},
        {"return float4(sign(-2) + 1.5, radians(45), degrees(0.01), pow(0.5, 2));", {0.5f, 0.7854f, 0.5730f, 0.25f}},
        {"return float4(min(0.3, 0.6), step(0.5, 0.4), step(0.5, 0.6), smoothstep(0, 1, 0.25));",
         {0.3f, 0, 1, 0.15625f}},
        {"return float4(normalize(float2(3, 4)), reflect(float2(0.6, -0.2), float2(0, 1)));", {0.6f, 0.8f, 0.6f, 0.2f}},
        {"return float4(length(float2(0.3, 0.4)), distance(u.xy, u.zw), dot(u, u),"
         " cross(float3(0.5, 0, 0), float3(0, 0.5, 0)).z);",
         {0.5f, 0.2828f, 0.3f, 0.25f}},
    };
    for (const BodyCase& c : cases)
        expectColour(evaluate(c.body), c.want, c.body);
    expectNoGLError();
}

// The varyings beside position and texture coordinate: colour and normal into the vertex
// program, colour and a second coordinate set out of it and into the fragment program.
TEST_F(ShaderRuntimeTest, ColourNormalAndOutParametersPassThroughTheStages)
{
    const char* vertexText = "float4 main(float4 p : POSITION, float4 n : NORMAL, float4 c : COLOR0,\n"
                             "            out float4 oc : COLOR0, out float4 ot : TEXCOORD1) : POSITION\n"
                             "{ oc = c; ot = n; return p; }";
    // Red and green come from the vertex colour, blue and alpha from the normal sent through
    // TEXCOORD1. Adding 0.5 to t.w makes w = 0 read as 0.5, while w = 1 would saturate to 1. The
    // input is named COLOR and the vertex output COLOR0, so the two spellings must meet.
    const char* fragmentText = "float4 main(float4 c : COLOR, float4 t : TEXCOORD1) : COLOR\n"
                               "{ return float4(c.r, c.g, t.y, t.w + 0.5); }";
    ShaderProgram* vertex = load(vertexText, ShaderProfile::ARBVP1);
    ShaderProgram* fragment = load(fragmentText, ShaderProfile::ARBFP1);
    // Current attributes set before quad() apply to all its corners, so the interpolated values
    // are constant and a single pixel is enough.
    glColor4f(0.2f, 0.4f, 0.9f, 1);
    glNormal3f(0, 0.6f, 0.8f);
    shaderBindProgram(vertex);
    shaderEnableProfile(ShaderProfile::ARBVP1);
    // Binding the fragment program leaves the vertex program bound, as each belongs to its own
    // stage.
    shaderBindProgram(fragment);
    shaderEnableProfile(ShaderProfile::ARBFP1);
    quad();
    shaderDisableProfile(ShaderProfile::ARBFP1);
    shaderDisableProfile(ShaderProfile::ARBVP1);
    // A normal read as a float4 has w = 0.
    expectColour(at(16, 16), {0.2f, 0.4f, 0.6f, 0.5f}, "colour and normal");
    expectNoGLError();
}

TEST_F(ShaderRuntimeTest, HelperFunctionsAndStructOutputs)
{
    // With k = 0.6, halve gives (0.3, 0.5, 0). split sets a to 0.5 and raises b from 0.25 to 0.75,
    // so alpha is 0.5 + 0.75 - 0.5 = 0.75. If the inout parameter lost its incoming value, alpha
    // would no longer match.
    const char* text = "struct ps_out { float4 colour : COLOR; };\n"
                       "float3 halve(float3 v) { return v * 0.5; }\n"
                       "void split(float2 v, out float a, inout float b) { a = v.x; b += v.y; }\n"
                       "ps_out main(uniform float k) {\n"
                       "  ps_out o;\n"
                       "  float a, b = 0.25;\n"
                       "  split(float2(0.5, 0.5), a, b);\n"
                       "  o.colour = float4(halve(float3(k, 1, 0)), a + b - 0.5);\n"
                       "  return o;\n"
                       "}";
    ShaderProgram* program = load(text, ShaderProfile::ARBFP1);
    shaderSetFloat(shaderNamedParameter(program, "k"), 0.6f);
    shaderBindProgram(program);
    shaderEnableProfile(ShaderProfile::ARBFP1);
    quad();
    shaderDisableProfile(ShaderProfile::ARBFP1);
    expectColour(at(3, 3), {0.3f, 0.5f, 0, 0.75f}, text);
}

// Position by modelViewProj, texture coordinate by the 2 x 2 upper-left block of the
// texture matrix; a fragment program shows the coordinate as colour.
TEST_F(ShaderRuntimeTest, VertexProgramTransformsByTheStateMatrices)
{
    // The demo's own pass-through program.
    const char* vertexText = vertexProgramSource;
    const char* fragmentText = "float4 main(float2 t : TEXCOORD0) : COLOR0 { return float4(t, 0, 1); }";
    ShaderProgram* vertex = load(vertexText, ShaderProfile::ARBVP1);
    ShaderProgram* fragment = load(fragmentText, ShaderProfile::ARBFP1);

    // Not symmetric anywhere, so a transposed load shows.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Halves x and y, which is the final division by 2 in the expected extents further down.
    glOrtho(-2, 2, -2, 2, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // GL multiplies on the right, so the scale written after this acts on a vertex first: x
    // becomes 1.5 * x + 0.5.
    glTranslatef(0.5f, -0.25f, 0);
    glScalef(1.5f, 1, 1);
    glMatrixMode(GL_TEXTURE);
    // The 0.3 pair in the last column is a translation that must not appear in the result, as the
    // program uses only the upper-left block.
    const float texture[16] = {0.5f, 0.25f, 0, 0, 0.125f, 0.5f, 0, 0, 0, 0, 1, 0, 0.3f, 0.3f, 0, 1}; // columns
    glLoadMatrixf(texture);
    glMatrixMode(GL_MODELVIEW);

    shaderSetStateMatrix(shaderNamedParameter(vertex, "modelViewProj"), StateMatrix::ModelViewProjection);
    shaderSetStateMatrix(shaderNamedParameter(vertex, "textureMatrix"), StateMatrix::Texture);
    shaderBindProgram(vertex);
    shaderEnableProfile(ShaderProfile::ARBVP1);
    shaderBindProgram(fragment);
    shaderEnableProfile(ShaderProfile::ARBFP1);
    quad();
    shaderDisableProfile(ShaderProfile::ARBFP1);
    shaderDisableProfile(ShaderProfile::ARBVP1);
    expectNoGLError();

    // x from -1.5+0.5 to 1.5+0.5, y from -1.25 to 0.75, then /2: the quad covers
    // x in [-0.5, 1] and y in [-0.625, 0.375] of the viewport.
    const auto pixels = readPixels(0, 0, 32, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Pixel centres mapped to -1..1: x = 0 gives -0.96875 and x = 31 gives 0.96875.
            const float nx = (x + 0.5f) / 16 - 1, ny = (y + 0.5f) / 16 - 1;
            const bool inside = nx > -0.5f && nx < 1 && ny > -0.625f && ny < 0.375f;
            const uint8_t* p = &pixels[(y * 32 + x) * 4];
            // A pixel is 2 / 32 = 0.0625 wide, so 0.07 skips the pixels beside each edge, where
            // coverage may depend on rounding.
            if (std::abs(nx + 0.5f) < 0.07f || std::abs(nx - 1) < 0.07f || std::abs(ny + 0.625f) < 0.07f ||
                std::abs(ny - 0.375f) < 0.07f)
                continue; // edge pixels
            // The fragment program writes alpha 1 and the clear left 0. ASSERT stops at the first
            // misplaced pixel instead of reporting hundreds.
            ASSERT_EQ(p[3], inside ? 255 : 0) << x << "," << y;
            if (!inside)
                continue;
            // The quad's own coordinate at this pixel, then the 2 x 2 block (no translation).
            const float s = (nx * 2 - 0.5f + 1.5f) / 3, t = (ny * 2 + 0.25f + 1) / 2;
            // The line above undoes the transforms: doubling reverses the projection, subtracting
            // 0.5 the translation, and (x + 1.5) / 3 takes the scaled width to 0..1. At s = t = 1
            // this line gives (0.625, 0.75); a transposed matrix would swap 0.125 and 0.25 and
            // give (0.75, 0.625).
            const float ts = 0.5f * s + 0.125f * t, tt = 0.25f * s + 0.5f * t;
            EXPECT_NEAR(p[0] / 255.0, ts, 1.5 / 255) << x << "," << y;
            EXPECT_NEAR(p[1] / 255.0, tt, 1.5 / 255) << x << "," << y;
        }
    }
}

TEST_F(ShaderRuntimeTest, StagesBindSeparatelyAndFixedFunctionComesBack)
{
    ShaderProgram* red = load("float4 main() : COLOR0 { return float4(1, 0, 0, 1); }", ShaderProfile::ARBFP1);
    ShaderProgram* green = load("float4 main() : COLOR0 { return float4(0, 1, 0, 1); }", ShaderProfile::ARBFP1);
    // Blue is drawn by neither program, so a blue pixel proves that fixed function made it.
    glColor4f(0, 0, 1, 1);

    shaderBindProgram(red);
    quad(); // bound but not enabled: fixed function
    expectColour(at(5, 5), {0, 0, 1, 1}, "bound only");
    shaderEnableProfile(ShaderProfile::ARBFP1);
    quad();
    expectColour(at(5, 5), {1, 0, 0, 1}, "enabled");
    shaderBindProgram(green); // rebinding while enabled switches at once
    quad();
    expectColour(at(5, 5), {0, 1, 0, 1}, "rebound");
    shaderDisableProfile(ShaderProfile::ARBFP1);
    // Starts at -1 so that a query that writes nothing cannot pass for the expected 0.
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
    quad();
    expectColour(at(5, 5), {0, 0, 1, 1}, "disabled");
    expectNoGLError();
}

TEST_F(ShaderRuntimeTest, TextureParameterBindsOnItsUnitAndPutsTheOldOneBack)
{
    const uint8_t texel[4] = {255, 128, 0, 255};
    GLuint names[2];
    glGenTextures(2, names);
    for (GLuint name : names) {
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    }
    // Gives unit 0 a known binding that must survive the draw; the checks at the end look for it.
    glBindTexture(GL_TEXTURE_2D, names[1]);
    ShaderProgram* program = load("float4 main(float2 t : TEXCOORD0, uniform sampler2D a, uniform sampler2D b) : COLOR0"
                                  "{ return tex2D(b, t); }",
                                  ShaderProfile::ARBFP1);
    // Units follow the order in which the samplers are declared. The unused a still takes unit 0,
    // which puts b on unit 1, away from the default unit.
    ShaderParameter* b = shaderNamedParameter(program, "b");
    EXPECT_EQ(shaderTextureUnit(shaderNamedParameter(program, "a")), 0);
    EXPECT_EQ(shaderTextureUnit(b), 1);
    shaderSetTexture(b, names[0]);
    shaderBindProgram(program);
    shaderEnableProfile(ShaderProfile::ARBFP1);
    // Texture enabling brackets the draw: what shaderDisableTexture() puts back is what was bound
    // on the unit before this call.
    shaderEnableTexture(b);
    quad();
    shaderDisableTexture(b);
    shaderDisableProfile(ShaderProfile::ARBFP1);
    expectColour(at(8, 8), {1, 128 / 255.0f, 0, 1}, "texture on unit 1");

    GLint active = 0, bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);
    // GL_TEXTURE_BINDING_2D reports on the active unit only, so the test moves to unit 1 to ask
    // and must return to unit 0 before the next query.
    glActiveTextureARB(GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0) << "unit 1 held nothing before";
    glActiveTextureARB(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), names[1]);
    expectNoGLError();
}

TEST_F(ShaderRuntimeTest, ErrorsAreRecordedPerCall)
{
    EXPECT_EQ(shaderProgramCreate(nullptr, "float4 main() : COLOR0 { return 1; }", ShaderProfile::ARBFP1), nullptr);
    EXPECT_EQ(shaderGetError(), ShaderError::InvalidContext);
    EXPECT_EQ(shaderGetError(), ShaderError::None) << "reading clears it";
    EXPECT_EQ(shaderProgramCreateFromFile(context, "tests/platform/no-such-program.cg", ShaderProfile::ARBVP1),
              nullptr);
    EXPECT_STREQ(shaderErrorString(shaderGetError()), "The program file could not be read.");

    // A text that does not compile still gives a program; loading it reports the listing.
    ShaderProgram* broken =
        shaderProgramCreate(context, "float4 main() : COLOR0 {\n return 1\n}", ShaderProfile::ARBFP1);
    // An ASSERT, because the calls that follow use the program.
    ASSERT_NE(broken, nullptr);
    shaderProgramLoad(broken);
    ShaderError code;
    EXPECT_STREQ(shaderLastError(&code), "The compile returned an error.");
    EXPECT_EQ(code, ShaderError::CompilerError);
    EXPECT_STREQ(shaderLastListing(context), "(line 3) : error: expected ';' before '}'\n");
    shaderBindProgram(broken);
    EXPECT_EQ(shaderGetError(), ShaderError::InvalidProgram);

    ShaderProgram* good =
        load("float4 main(uniform sampler2D s, uniform float k) : COLOR0 { return k; }", ShaderProfile::ARBFP1);
    // A failed lookup gives null, and passing null to a setter is reported as InvalidParameter, as
    // tried below.
    EXPECT_EQ(shaderNamedParameter(good, "missing"), nullptr);
    // The program never reads s, yet the lookup finds it: the error is about its type, not about a
    // null parameter.
    shaderSetFloat(shaderNamedParameter(good, "s"), 1);
    EXPECT_EQ(shaderGetError(), ShaderError::ParameterType);
    shaderSetTexture(shaderNamedParameter(good, "k"), 1);
    EXPECT_EQ(shaderGetError(), ShaderError::ParameterType);
    shaderSetFloat(nullptr, 1);
    EXPECT_EQ(shaderGetError(), ShaderError::InvalidParameter);
    expectNoGLError();
}

TEST_F(ShaderRuntimeTest, ProfilesFollowTheExtensions)
{
    // Mesa offers the ARB program extensions only.
    EXPECT_TRUE(shaderProfileSupported(ShaderProfile::ARBVP1));
    EXPECT_TRUE(shaderProfileSupported(ShaderProfile::ARBFP1));
    for (ShaderProfile p :
         {ShaderProfile::VP40, ShaderProfile::VP30, ShaderProfile::VP20, ShaderProfile::FP30, ShaderProfile::FP20})
        EXPECT_FALSE(shaderProfileSupported(p)) << shaderProfileName(p);

    struct Case {
        const char* extensions;
        ShaderProfile profile;
        bool supported;
    };
    // Each string replaces the whole extension list. The false cases are near misses: an older
    // extension without the _1_1 ending, a name with something added at its end, and one that
    // occurs only as the tail of a longer word. The last case finds the name at the end of the
    // string, with no space after it.
    const Case cases[] = {
        {"GL_NV_vertex_program3 GL_ARB_vertex_program", ShaderProfile::VP40, true},
        {"GL_NV_vertex_program2", ShaderProfile::VP30, true},
        {"GL_NV_vertex_program1_1", ShaderProfile::VP20, true},
        {"GL_NV_vertex_program", ShaderProfile::VP20, false},
        {"GL_NV_fragment_program", ShaderProfile::FP30, true},
        {"GL_NV_fragment_program2", ShaderProfile::FP30, false}, // whole words only
        {"GL_NV_register_combiners GL_NV_texture_shader", ShaderProfile::FP20, true},
        {"GL_ARB_fragment_program_shadow", ShaderProfile::ARBFP1, false},
        {"GL_XGL_ARB_fragment_program GL_ARB_vertex_program", ShaderProfile::ARBFP1, false},
        {"GL_EXT_foo GL_ARB_fragment_program", ShaderProfile::ARBFP1, true},
    };
    for (const Case& c : cases) {
        shaderExtensionsOverride = c.extensions;
        EXPECT_EQ(shaderProfileSupported(c.profile), c.supported) << c.extensions;
    }
    // The override is global and outlives the test, so it has to be cleared. The loop uses EXPECT,
    // so a failed case does not skip this line.
    shaderExtensionsOverride = nullptr;
    // The stage belongs to the profile itself: VP40 counts as a vertex profile although the driver
    // here does not support it.
    EXPECT_TRUE(shaderProfileIsVertex(ShaderProfile::VP40));
    EXPECT_FALSE(shaderProfileIsVertex(ShaderProfile::ARBFP1));
}

} // namespace

// Shader start-up and the loaders: the profile choice on Mesa and on drivers that offer
// more, and every fatal message, both as the exact text and as a real exit with code 1.
#include "engine/render/edge.h"
#include "engine/render/shaders.h"
#include "engine/shell/fatal.h"
#include "engine/shell/gl.h"
#include "tests/gl_fixture.h"

#include <cstdlib>
#include <regex>
#include <string>

namespace
{

std::string quoted(const std::string& text)
{
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

// Messages that end the program arrive on standard error with this prefix.
std::string fatalPattern(const std::string& text)
{
    return quoted("VOXA: Ombravel: error: " + text);
}

class ShaderInitTest : public GLTest
{
  protected:
    void TearDown() override
    {
        extensionStringOverride = nullptr;
        shaderExtensionsOverride = nullptr;
        unsetenv("FUCK_PLIX");
        if (cgContext)
            shaderContextDestroy(cgContext);
        cgContext = nullptr;
        GLTest::TearDown();
    }
};

TEST_F(ShaderInitTest, MesaGetsTheArbProfilesAndBothProgramsLoad)
{
    plixInitShaders();
    EXPECT_EQ(vertexProfile, ShaderProfile::ARBVP1);
    EXPECT_EQ(fragmentProfile, ShaderProfile::ARBFP1);
    ASSERT_NE(cgContext, nullptr);

    const int before = lastMessage.count;
    loadEdgePrograms();
    EXPECT_EQ(lastMessage.count, before) << lastMessage.text;
    for (ShaderParameter* p : {modelViewParam, modelViewProjParam, textureMatrixParam, colortexParam, radiusxParam,
                               radiusyParam, biasParam, scaleParam, cthruParam})
        EXPECT_NE(p, nullptr);
    EXPECT_NE(vertexProgram, nullptr);
    EXPECT_NE(edgeProgram, nullptr);
    expectNoGLError();
}

TEST_F(ShaderInitTest, VendorProfilesWinWhereOffered)
{
    const char* both = "GL_ARB_vertex_program GL_NV_vertex_program GL_NV_vertex_program2 GL_ARB_fragment_program "
                       "GL_NV_fragment_program";
    extensionStringOverride = both;
    shaderExtensionsOverride = both;
    plixInitShaders();
    EXPECT_EQ(vertexProfile, ShaderProfile::VP30);
    EXPECT_EQ(fragmentProfile, ShaderProfile::FP30);
    // A vendor profile still runs the programs.
    const int before = lastMessage.count;
    loadEdgePrograms();
    EXPECT_EQ(lastMessage.count, before) << lastMessage.text;
}

// With FUCK_PLIX set the fatal errors return, so each case shows exactly one message.
TEST_F(ShaderInitTest, MissingSupportGivesItsMessage)
{
    struct Case {
        const char* engineExtensions;  // what the extension checks see
        const char* runtimeExtensions; // what profile support sees; null: the GL's own
        const char* message;
    };
    const Case cases[] = {
        {"GL_NV_vertex_program", nullptr, "Your GPU does not support GL_ARB_fragment_program/GL_NV_fragment_program"},
        {"GL_ARB_fragment_program_shadow GL_ARB_vertex_program", nullptr,
         "Your GPU does not support GL_ARB_fragment_program/GL_NV_fragment_program"},
        {"GL_NV_fragment_program GL_ARB_vertex_program_x", nullptr,
         "Your GPU does not support GL_ARB_vertex_program/GL_NV_vertex_program"},
        {"GL_ARB_vertex_program GL_ARB_fragment_program", "GL_NV_vertex_program GL_ARB_fragment_program",
         "Couldn't find a supported vertex program profile."},
        {"GL_ARB_vertex_program GL_ARB_fragment_program", "GL_ARB_vertex_program GL_ARB_fragment_program_shadow",
         "Couldn't find a supported fragment program profile."},
    };
    setenv("FUCK_PLIX", "", 1);
    for (const Case& c : cases) {
        extensionStringOverride = c.engineExtensions;
        shaderExtensionsOverride = c.runtimeExtensions;
        const int before = lastMessage.count;
        plixInitShaders();
        EXPECT_EQ(lastMessage.count, before + 1) << c.engineExtensions;
        EXPECT_TRUE(lastMessage.fatal);
        EXPECT_STREQ(lastMessage.text, c.message) << c.engineExtensions;
        if (cgContext)
            shaderContextDestroy(cgContext);
        cgContext = nullptr;
    }
}

TEST_F(ShaderInitTest, LoadFailuresShowTheListingOrTheFile)
{
    plixInitShaders();
    setenv("FUCK_PLIX", "", 1);

    plixLoadPS("float4 main(float2 t : TEXCOORD0) : COLOR0\n{\n  float a = t.x\n  return a;\n}", nullptr);
    EXPECT_STREQ(lastMessage.text, "(line 4) : error: expected ';' before 'return'\n");

    plixLoadVS("struct vs_out { float4 p : POSITION; };\nvs_out main(float4 p : POSITION) {\n"
               "  vs_out o;\n  o.q = p;\n  return o;\n}",
               nullptr);
    EXPECT_STREQ(lastMessage.text, "(line 4) : error: 'vs_out' has no member 'q'\n");

    EXPECT_EQ(plixLoadVS(nullptr, "data/no-such-program.cg"), nullptr);
    EXPECT_STREQ(lastMessage.text, "error loading CG: data/no-such-program.cg : The program file could not be read.");

    // A different but valid body loads without a message.
    const int before = lastMessage.count;
    ShaderProgram* inverted = plixLoadPS("float4 main(float2 t : TEXCOORD0, uniform sampler2D colortex) : COLOR0"
                                         "{ float4 c = tex2D(colortex, t); return float4(1 - c.rgb, c.a); }",
                                         nullptr);
    EXPECT_NE(inverted, nullptr);
    EXPECT_EQ(lastMessage.count, before) << lastMessage.text;
}

// The real exits, in child processes: Mesa's extension override removes one word from
// the driver's string (it leaves GL_ARB_fragment_program_shadow in place).
TEST(ShaderInitExit, FatalErrorsExitWithCodeOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    unsetenv("FUCK_PLIX");
    auto initWith = [](const char* override) {
        setenv("MESA_EXTENSION_OVERRIDE", override, 1);
        GLFixtureConfig config;
        if (openTestContext(config))
            plixInitShaders();
        std::exit(0);
    };
    EXPECT_EXIT(initWith("-GL_ARB_fragment_program"), testing::ExitedWithCode(1),
                fatalPattern("Your GPU does not support GL_ARB_fragment_program/GL_NV_fragment_program"));
    EXPECT_EXIT(initWith("-GL_ARB_vertex_program"), testing::ExitedWithCode(1),
                fatalPattern("Your GPU does not support GL_ARB_vertex_program/GL_NV_vertex_program"));
    auto loadBroken = [] {
        if (openTestContext({})) {
            plixInitShaders();
            plixLoadPS("float4 main() : COLOR0 {\n  return float4(1, 1, 1);\n}", nullptr);
        }
        std::exit(0);
    };
    EXPECT_EXIT(loadBroken(), testing::ExitedWithCode(1),
                fatalPattern("(line 2) : error: 'float4' needs 4 components, 3 given"));
}

} // namespace

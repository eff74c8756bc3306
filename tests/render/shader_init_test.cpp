// Shader start-up and the loaders: the profile choice on Mesa and on drivers that offer
// more, and every fatal message, both as the exact text and as a real exit with code 1.
#include "engine/base/fatal.h"
#include "engine/base/gl.h"
#include "engine/graphics/render/edge.h"
#include "engine/graphics/render/shaders.h"
#include "tests/gl_fixture.h"

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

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
    plixInitShaders();
    EXPECT_EQ(vertexProfile, ShaderProfile::VP30);
    EXPECT_EQ(fragmentProfile, ShaderProfile::FP30);
    // A vendor profile still runs the programs.
    const int before = lastMessage.count;
    loadEdgePrograms();
    EXPECT_EQ(lastMessage.count, before) << lastMessage.text;
}

// With FUCK_PLIX set the fatal errors return and start-up goes on, so one extension
// string shows every check that fails on it, in order. The extension checks and profile
// support read the same string, as they read the same driver.
TEST_F(ShaderInitTest, MissingSupportGivesItsMessage)
{
    const char* const noFragment = "Your GPU does not support GL_ARB_fragment_program/GL_NV_fragment_program";
    const char* const noVertex = "Your GPU does not support GL_ARB_vertex_program/GL_NV_vertex_program";
    const char* const noVertexProfile = "Couldn't find a supported vertex program profile.";
    const char* const noFragmentProfile = "Couldn't find a supported fragment program profile.";
    struct Case {
        const char* extensions;
        std::vector<const char*> messages;
    };
    const Case cases[] = {
        // The checks pass on the vendor name, but no vertex profile wants GL_NV_vertex_program.
        {"GL_NV_vertex_program GL_ARB_fragment_program", {noVertexProfile}},
        {"GL_NV_vertex_program", {noFragment, noVertexProfile, noFragmentProfile}},
        // Longer names that begin with the wanted one count for nothing.
        {"GL_ARB_fragment_program_shadow GL_ARB_vertex_program", {noFragment, noFragmentProfile}},
        {"GL_NV_fragment_program GL_ARB_vertex_program_x", {noVertex, noVertexProfile}},
    };
    setenv("FUCK_PLIX", "", 1);
    for (const Case& c : cases) {
        extensionStringOverride = c.extensions;
        const int before = lastMessage.count;
        testing::internal::CaptureStderr();
        plixInitShaders();
        const std::string shown = testing::internal::GetCapturedStderr();
        std::string expected;
        for (const char* m : c.messages)
            expected += std::string("VOXA: Ombravel: error: ") + m + "\n";
        EXPECT_EQ(shown, expected) << c.extensions;
        EXPECT_EQ(lastMessage.count, before + static_cast<int>(c.messages.size())) << c.extensions;
        EXPECT_TRUE(lastMessage.fatal);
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

// The one table of fetched GL functions: fetched once per context however often the
// shader runtime asks, fetched again after a new context, and the one extension override
// seen by every reader of the extension string.
#include "platform/common/gl_loader.h"

#include "platform/shader/shader_runtime.h"
#include "platform/window/context.h"
#include "platform/window/window_backend.h"
#include "tests/gl_fixture.h"

#include <string>

namespace
{

constexpr ShaderProfile kAllProfiles[] = {ShaderProfile::VP20, ShaderProfile::FP20,   ShaderProfile::VP30,
                                          ShaderProfile::FP30, ShaderProfile::ARBVP1, ShaderProfile::ARBFP1,
                                          ShaderProfile::VP40};

class GLLoaderTest : public GLTest
{
};

TEST_F(GLLoaderTest, ProfileQueriesAndShaderContextsDoNotFetchAgain)
{
    ASSERT_TRUE(glLoaderReady(GLGroup::Shader, contextGetProcAddress));
    const int fetches = glLoaderFetchCount();
    for (int round = 0; round < 50; ++round)
        for (ShaderProfile p : kAllProfiles)
            shaderProfileSupported(p);
    ShaderContext* shaders = shaderContextCreate();
    shaderContextDestroy(shaders);
    EXPECT_EQ(glLoaderFetchCount(), fetches);
    EXPECT_TRUE(shaderProfileSupported(ShaderProfile::ARBFP1));
    EXPECT_NE(glFunctions.glCreateShader, nullptr);
    EXPECT_NE(glFunctions.glActiveTextureARB, nullptr);
}

TEST_F(GLLoaderTest, ANewContextOrWindowIsFetchedOnceOnFirstUse)
{
    ASSERT_TRUE(glLoaderReady(GLGroup::Shader, contextGetProcAddress));

    // The fixture's own context, replaced by a new one.
    headlessContextDestroy(context);
    context = headlessContextCreate({}, nullptr);
    ASSERT_NE(context, nullptr);
    int fetches = glLoaderFetchCount();
    EXPECT_TRUE(shaderProfileSupported(ShaderProfile::ARBVP1));
    EXPECT_EQ(glLoaderFetchCount(), fetches + 1);
    EXPECT_TRUE(shaderProfileSupported(ShaderProfile::ARBFP1));
    EXPECT_EQ(glLoaderFetchCount(), fetches + 1);

    WindowDesc desc;
    desc.width = 64;
    desc.height = 64;
    WindowFailure failure = WindowFailure::None;
    PlatformWindow* window = windowCreate(desc, &failure);
    ASSERT_NE(window, nullptr) << static_cast<int>(failure);
    fetches = glLoaderFetchCount();
    EXPECT_TRUE(shaderProfileSupported(ShaderProfile::ARBVP1));
    EXPECT_TRUE(shaderProfileSupported(ShaderProfile::ARBFP1));
    EXPECT_EQ(glLoaderFetchCount(), fetches + 1);
    windowDestroy(window);
    EXPECT_TRUE(headlessContextMakeCurrent(context));
}

// A driver without shader objects: only the shader group misses a function, and the
// shader runtime then offers no profile.
void* lookupWithoutCreateShader(const char* name)
{
    return std::string(name) == "glCreateShader" ? nullptr : contextGetProcAddress(name);
}

TEST_F(GLLoaderTest, FetchCountsTheMissingFunctionsOfTheGroupAsked)
{
    EXPECT_EQ(glLoaderFetch(GLGroup::Engine, contextGetProcAddress), 0);
    EXPECT_EQ(glLoaderFetch(GLGroup::Shader, contextGetProcAddress), 0);

    EXPECT_EQ(glLoaderFetch(GLGroup::Shader, lookupWithoutCreateShader), 1);
    EXPECT_TRUE(glLoaderReady(GLGroup::Engine, contextGetProcAddress));
    EXPECT_FALSE(glLoaderReady(GLGroup::Shader, contextGetProcAddress)) << "ready does not fetch again";
    EXPECT_EQ(glFunctions.glCreateShader, nullptr);
    EXPECT_FALSE(shaderProfileSupported(ShaderProfile::ARBFP1));

    EXPECT_EQ(glLoaderFetch(GLGroup::Shader, contextGetProcAddress), 0);
    EXPECT_TRUE(shaderProfileSupported(ShaderProfile::ARBFP1));
}

// The extension checks and profile support read one string, so one override moves both.
TEST_F(GLLoaderTest, TheOverrideStandsForTheDriverStringEverywhere)
{
    ASSERT_TRUE(glHasExtension("GL_ARB_fragment_program"));
    extensionStringOverride = "GL_ARB_vertex_program GL_NV_fragment_program2";
    EXPECT_STREQ(glExtensionString(), extensionStringOverride);
    EXPECT_TRUE(glHasExtension("GL_ARB_vertex_program"));
    EXPECT_FALSE(glHasExtension("GL_ARB_fragment_program"));
    EXPECT_FALSE(glHasExtension("GL_NV_fragment_program"));
    EXPECT_TRUE(shaderProfileSupported(ShaderProfile::ARBVP1));
    EXPECT_FALSE(shaderProfileSupported(ShaderProfile::ARBFP1));
    EXPECT_FALSE(shaderProfileSupported(ShaderProfile::FP30));
    extensionStringOverride = nullptr;
    EXPECT_TRUE(glHasExtension("GL_ARB_fragment_program"));
}

} // namespace

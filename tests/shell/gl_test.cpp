// The extension test on a real context and on crafted strings, and the fixture itself.
#include "engine/base/gl.h"
#include "engine/base/globals.h"
#include "tests/gl_fixture.h"

// Checks plixHasExtension first on crafted strings, which extensionStringOverride supplies without
// any context, and then on the string of the real context that GLTest opens. The last test also
// confirms the state the fixture sets up.
TEST(HasExtension, MatchesWholeWordsOnly)
{
    struct Case {
        const char* extensions;
        const char* name;
        int expected;
    };
    // A match needs a word boundary on both sides. In the fifth case the name first appears inside
    // the longer GL_ARB_fragment_program_shadow, so the search must go on past that hit to find
    // the whole word.
    const Case cases[] = {
        {"GL_ARB_multitexture GL_ARB_texture_env_combine", "GL_ARB_multitexture", 1},
        {"GL_ARB_multitexture GL_ARB_texture_env_combine", "GL_ARB_texture_env_combine", 1}, // last, no space
        {"GL_ARB_multitexture GL_ARB_texture_env_combine ", "GL_ARB_texture_env_combine", 1},
        {"GL_ARB_fragment_program_shadow", "GL_ARB_fragment_program", 0},
        {"GL_ARB_fragment_program_shadow GL_ARB_fragment_program", "GL_ARB_fragment_program", 1},
        {"XGL_ARB_multisample", "GL_ARB_multisample", 0},
        {"GL_ARB_multi", "GL_ARB_multisample", 0},
        {"", "GL_ARB_multisample", 0},
        {"GL_ARB_multisample", nullptr, 0},
    };
    for (const Case& c : cases) {
        extensionStringOverride = c.extensions;
        EXPECT_EQ(plixHasExtension(c.name), c.expected) << '"' << c.extensions << "\" / " << (c.name ? c.name : "null");
    }
    // The override outlives this test, and the next one needs the driver's own answer.
    extensionStringOverride = nullptr;
}

TEST(HasExtension, NullStringWithoutContextIsZero)
{
    // No context is current here, so the driver gives no string.
    EXPECT_EQ(plixHasExtension("GL_ARB_multitexture"), 0);
}

class GLContextTest : public GLTest
{
};

TEST_F(GLContextTest, FixtureGivesAContextWithTheRequiredExtensions)
{
    EXPECT_EQ(plixHasExtension("GL_ARB_multitexture"), 1);
    EXPECT_EQ(plixHasExtension("GL_ARB_texture_env_combine"), 1);
    // One letter short of a listed name, so a plain prefix search would wrongly find it.
    EXPECT_EQ(plixHasExtension("GL_ARB_multitextur"), 0);
    EXPECT_NE(glActiveTextureARB, nullptr);
    EXPECT_EQ(texSpaceWidth, 1024);
    EXPECT_EQ(texSpaceHeight, 1024); // 768 * 0.75 = 576 -> 1024
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1024);
    EXPECT_EQ(viewport[3], 768);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // pixel packs red into the highest byte and alpha into the lowest, so opaque red reads
    // 0xFF0000FF.
    EXPECT_EQ(pixel(10, 10), 0xFF0000FFu);
    expectNoGLError();
}

// The headless GL fixture shared by every GL test.
#include "tests/gl_fixture.h"

#include "engine/app/music/music.h"
#include "engine/base/gl.h"
#include "engine/base/globals.h"
#include "engine/base/hooks.h"
#include "engine/base/mathx.h"
#include "engine/graphics/geometry/particles.h"
#include "engine/graphics/render/gl_state.h"
#include "engine/graphics/render/viewport.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <type_traits>

// The plainly copyable state a test may change: display globals, counters, the loading
// bar, the random generator, the music clock's freeze, test seams and the hook record.
#define ENGINE_TEST_STATE(X)                                                                                           \
    X(screenWidth)                                                                                                     \
    X(screenHeight)                                                                                                    \
    X(fullscreen)                                                                                                      \
    X(loopDemo)                                                                                                        \
    X(antiAlias)                                                                                                       \
    X(displayModeIndex)                                                                                                \
    X(aspectRatio)                                                                                                     \
    X(aspectScale)                                                                                                     \
    X(texSpaceWidth)                                                                                                   \
    X(texSpaceHeight)                                                                                                  \
    X(depthBits)                                                                                                       \
    X(demoStarted)                                                                                                     \
    X(recreatingWindow)                                                                                                \
    X(showStats)                                                                                                       \
    X(vertexCount)                                                                                                     \
    X(polygonCount)                                                                                                    \
    X(whiteTexture)                                                                                                    \
    X(demoTime)                                                                                                        \
    X(currentTarget)                                                                                                   \
    X(loadingSteps)                                                                                                    \
    X(randomState)                                                                                                     \
    X(frozenTime)                                                                                                      \
    X(tempoBpm)                                                                                                        \
    X(particleBatchObserver)                                                                                           \
    X(extensionStringOverride)                                                                                         \
    X(plixHooks)

namespace
{

// Copies the text into a string, because the pointer from getenv may go stale after a later setenv
// or unsetenv. An unset variable gives nullopt, which stays distinct from one set to an empty
// string.
std::optional<std::string> environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

} // namespace

// Constructing this struct is what takes the snapshot: each member's default initialiser reads the
// global of the same name. The leading :: is needed because the member hides that global inside
// the struct.
struct EngineStateSnapshot::Values {
// Strips const and references from the declared type, so the member is a separate copy that does
// not follow later changes to the global.
#define ENGINE_TEST_SAVE(name) std::remove_cvref_t<decltype(::name)> name = ::name;
    ENGINE_TEST_STATE(ENGINE_TEST_SAVE)
#undef ENGINE_TEST_SAVE
    int quitCounter = ::quitCounter.load();
    // The developer variable that turns fatal errors into returns; none when unset.
    std::optional<std::string> fuckPlix = environment("FUCK_PLIX");
};

EngineStateSnapshot::EngineStateSnapshot() : saved(std::make_unique<Values>()) {}

EngineStateSnapshot::~EngineStateSnapshot()
{
// Walks the same list as the save, so a name added to ENGINE_TEST_STATE is both saved and
// restored. Whatever is outside the list needs its own lines, as quitCounter and the variable
// below have.
#define ENGINE_TEST_RESTORE(name) ::name = saved->name;
    ENGINE_TEST_STATE(ENGINE_TEST_RESTORE)
#undef ENGINE_TEST_RESTORE
    ::quitCounter = saved->quitCounter;
    // A variable that was unset before must be removed again; setting it to an empty string would
    // leave it present.
    if (saved->fuckPlix)
        setenv("FUCK_PLIX", saved->fuckPlix->c_str(), 1);
    else
        unsetenv("FUCK_PLIX");
}

// Creates the context, then overwrites the display globals to match it. If creation fails, it
// records a test failure and returns null before touching those globals. Nothing is put back here:
// GLTest does that through its snapshot, while a direct caller keeps the new values.
HeadlessContext* openTestContext(const GLFixtureConfig& config)
{
    HeadlessContextDesc desc;
    desc.width = config.width;
    desc.height = config.height;
    desc.samples = config.samples;
    desc.alphaBits = config.alphaBits;
    const char* error = nullptr;
    HeadlessContext* context = headlessContextCreate(desc, &error);
    if (!context) {
        ADD_FAILURE() << "no headless GL context: " << (error ? error : "unknown reason");
        return nullptr;
    }
    screenWidth = config.width;
    screenHeight = config.height;
    aspectScale = config.aspectScale;
    // 16:9 times the scale, so a scale of 1 gives about 1.778.
    aspectRatio = static_cast<float>(aspectScale * 1.7777777777777777);
    antiAlias = config.samples > 0;
    // Starts at 1 so that a query which fails and writes nothing still trips the check for at
    // least 4 units below.
    int units = 1;
    // Smallest power of two not below n: 256 stays 256, 257 becomes 512, and anything up to 1
    // gives 1.
    auto nextPow2 = [](int n) {
        int p = 1;
        while (p < n)
            p *= 2;
        return p;
    };
    texSpaceWidth = nextPow2(screenWidth);
    texSpaceHeight = nextPow2(static_cast<int>(pictureHeight()));
    GLint bits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &bits);
    depthBits = bits;
    demoStarted = 1;
    resetGLState();
    plixInstallHooks();
    // A missing entry point fails the test but does not stop the setup; the context is still
    // returned.
    const int missing = plixLoadEntryPoints();
    EXPECT_EQ(missing, 0) << "GL entry points missing on the test context";
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    EXPECT_GE(units, 4);
    return context;
}

void GLTest::SetUp()
{
    // Must come before openTestContext, which overwrites globals that the snapshot has to hold in
    // their earlier state.
    engineState = std::make_unique<EngineStateSnapshot>();
    context = openTestContext(config());
    ASSERT_NE(context, nullptr);
}

// GoogleTest runs this even after a fatal failure in SetUp, so the context may be null here. A
// derived TearDown should finish its own GL work and checks on globals before calling it.
void GLTest::TearDown()
{
    headlessContextDestroy(context);
    context = nullptr;
    // Destroying the snapshot is what writes the saved values back.
    engineState.reset();
}

// Returns four bytes per pixel in RGBA order, bottom row first, with x and y counted from the
// lower left corner.
std::vector<uint8_t> GLTest::readPixels(int x, int y, int width, int height)
{
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4);
    // Keeps rows tightly packed, as the buffer size assumes. With an alignment of 8, a 1 x 2 read
    // would write 12 bytes into a buffer of 8.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

uint32_t GLTest::pixel(int x, int y)
{
    const auto p = readPixels(x, y, 1, 1);
    // Red lands in the top byte and alpha in the lowest, so opaque red reads 0xFF0000FF. The casts
    // come before the shifts because 255 shifted by 24 does not fit a signed int.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void GLTest::expectNoGLError()
{
    // Reading the error also clears it, so a failure here may stem from any GL call since the last
    // read, not just the latest one.
    const GLenum error = glGetError();
    EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR)) << "GL error 0x" << std::hex << error;
}

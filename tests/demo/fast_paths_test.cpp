// The fast ways against the reference ways they replace (the glow in program passes,
// the iris's cones cut to their reach): whole frames of the demo drawn both ways at
// moments of every scene window, compared byte for byte. The screen size comes from the
// build (one process per size, since the demo context is opened once per process), and
// one size is drawn with four samples a pixel, as with Anti-alias.
#include "tests/demo/demo_fixture.h"

#include "demo/assets.h"
#include "demo/director.h"
#include "demo/scene_iris.h"
#include "engine/base/gl.h"
#include "engine/base/globals.h"
#include "engine/graphics/render/glow_programs.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

class FastPaths : public DemoTest
{
  protected:
    static void SetUpTestSuite()
    {
        if (!context) {
            GLFixtureConfig c = screenConfig(PLIX_TEST_WIDTH, PLIX_TEST_HEIGHT, PLIX_TEST_ASPECT);
            c.samples = PLIX_TEST_SAMPLES; // 4: the setup dialog's Anti-alias
            context = openDemoContext(c);
        }
    }
};

struct Difference {
    int pixels = 0;  // pixels with any channel differing
    int largest = 0; // largest difference in any channel
};

Difference compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    Difference d;
    for (size_t i = 0; i < a.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 4; ++c)
            worst = std::max(worst, std::abs(int(a[i + c]) - int(b[i + c])));
        d.pixels += worst > 0;
        d.largest = std::max(d.largest, worst);
    }
    return d;
}

// One frame of the demo at t; the grain's stream is put back, so the next frame drawn at
// the same moment gets the same grain.
std::vector<uint8_t> frameAt(float t, const float bands[4], GlowPath path)
{
    const uint32_t seed = directorSeed;
    glowPath = path;
    drawDemoFrame(t, bands);
    directorSeed = seed;
    glowPath = GlowPath::Programs;
    std::vector<uint8_t> out(static_cast<size_t>(screenWidth) * screenHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, screenWidth, screenHeight, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

// Moments in every scene window and at its edges: the opening with and without the eyelid,
// logo and title, the overlaps, the cross-fade, the end picture.
const float kMoments[] = {0.3f,  1.5f,  2.5f,  4.5f,  5.5f,  7.3f,  8.6f,  9.5f,  12.0f, 16.5f, 18.7f,
                          19.9f, 22.0f, 24.0f, 27.5f, 28.2f, 28.6f, 31.0f, 35.3f, 36.0f, 37.5f};
const float kBands[][4] = {{5.0f, 2.0f, 1.0f, 0.5f}, {0.0f, 0.0f, 0.0f, 0.0f}, {40.0f, 20.0f, 8.0f, 4.0f}};

} // namespace

TEST_F(FastPaths, FastGlowGivesTheReferenceBytes)
{
    int moments = 0;
    for (const auto& bands : kBands) {
        for (float t : kMoments) {
            // Each way after a reference frame at the same moment, so that what the scenes
            // keep from frame to frame is the same for both.
            frameAt(t, bands, GlowPath::Reference);
            const std::vector<uint8_t> reference = frameAt(t, bands, GlowPath::Reference);
            const std::vector<uint8_t> fast = frameAt(t, bands, GlowPath::Programs);
            const Difference d = compare(reference, fast);
            EXPECT_EQ(d.pixels, 0) << "t " << t << " bass " << bands[0] << ": " << d.pixels
                                   << " pixels differ, by up to " << d.largest;
            if (d.pixels > 0 && std::getenv("PLIX_FRAME_DIR")) {
                char name[64];
                std::snprintf(name, sizeof name, "glow_%05.2f_%g", t, bands[0]);
                writePng(std::string(std::getenv("PLIX_FRAME_DIR")) + "/" + name + "_ref.png", screenWidth,
                         screenHeight, reference);
                writePng(std::string(std::getenv("PLIX_FRAME_DIR")) + "/" + name + "_fast.png", screenWidth,
                         screenHeight, fast);
            }
            ++moments;
        }
    }
    EXPECT_EQ(moments, 63);
    expectNoGLError();
}

TEST_F(FastPaths, CuttingTheIrisConesToTheirReachChangesNoPixel)
{
    // Every eighth of a block through the iris's ten (blinks at whole blocks, the zoom
    // from 41, the ring turned inside out at 7, the shrink to nothing at 10), quiet and loud.
    // The cones wholly under the eyelid are left out either way.
    const float bands[][4] = {{5.0f, 2.0f, 1.0f, 0.5f}, {40.0f, 20.0f, 30.0f, 4.0f}};
    const char* only = std::getenv("PLIX_IRIS_STEP"); // one step, for looking at a frame
    int differing = 0;
    for (const auto& b : bands) {
        for (int step = 0; step <= 80; ++step) {
            if (only && step != std::atoi(only))
                continue;
            const float t = static_cast<float>(step) / 8.0f;
            std::vector<uint8_t> frames[2];
            for (bool cut : {false, true}) {
                irisCutsCones = cut;
                frameAt(t, b, GlowPath::Programs);
                frames[cut] = frameAt(t, b, GlowPath::Programs);
            }
            irisCutsCones = true;
            const Difference d = compare(frames[0], frames[1]);
            differing += d.pixels > 0;
            EXPECT_EQ(d.pixels, 0) << "t " << t << " bass " << b[0] << ": " << d.pixels << " pixels differ, by up to "
                                   << d.largest;
            if (d.pixels > 0 && std::getenv("PLIX_FRAME_DIR")) {
                char name[64];
                std::snprintf(name, sizeof name, "/iris_%06.4f_%g", t, b[0]);
                const std::string base = std::string(std::getenv("PLIX_FRAME_DIR")) + name;
                writePng(base + "_full.png", screenWidth, screenHeight, frames[0]);
                writePng(base + "_cut.png", screenWidth, screenHeight, frames[1]);
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

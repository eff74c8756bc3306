// What the demo looks like: frames of the whole timeline at 320 x 180, each drawn through
// the Director on the offline music clock after the demo's own start-up, exactly as the
// capture tool draws them, and compared with the reference pictures in tests/golden/.
// The table of moments below is the one place that fixes the picture; scripts/update-golden
// redraws the references after an intended change. Every frame drawn must raise no GL error.
#include "demo/assets.h"
#include "demo/director.h"
#include "demo/frame_grid.h"
#include "demo/startup.h"
#include "engine/app/music/music.h"
#include "engine/app/shell/settings.h"
#include "engine/app/shell/window.h"
#include "engine/base/gl.h"
#include "engine/base/globals.h"
#include "engine/graphics/render/frame.h"
#include "platform/window/window_headless.h"
#include "tools/png/png_file.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kFps = 60; // the capture's default grid: moment m is the frame the capture writes

// A pixel differs when one of its channels is more than `tolerance` levels off; a frame
// fails when more than `maxShare` of its pixels differ, or when the channels are off by
// more than `maxMean` levels on average (a faint change of the whole picture). The same
// build gives zero differences; the margins allow for another rasterizer build's rounding
// on edges. PLIX_GOLDEN_EXACT=1 asks for the same bytes, for a change meant to keep the
// picture.
struct Limits {
    int tolerance;
    double maxShare;
    double maxMean;
};
constexpr Limits kLimits = {4, 0.002, 0.25};
constexpr Limits kExact = {0, 0.0, 0.0};

Limits limits()
{
    const char* v = std::getenv("PLIX_GOLDEN_EXACT");
    return v && *v && std::string(v) != "0" ? kExact : kLimits;
}

struct Moment {
    const char* name; // the reference is tests/golden/<name>.png
    double blocks;    // the first frame at or after this time
    bool before;      // the last frame before it instead
};

// Every window's first and last frame, each hand-over, the pictures' edges, the cross-fade,
// the eyelid's moments and a few frames inside each scene, in time order.
constexpr Moment kMoments[] = {
    {"00_00_iris_shut", 0.0, false},
    {"00_50_iris_opening", 0.5, false},
    {"01_00_iris_blink", 1.0, false},
    {"01_50_iris_half_open", 1.5, false},
    {"02_00_logo_first", 2.0, false},
    {"03_00_logo_last", 3.0, true},
    {"03_00_logo_gone", 3.0, false},
    {"04_00_title_first", 4.0, false},
    {"05_00_title_last", 5.0, true},
    {"05_00_title_gone", 5.0, false},
    {"06_50_iris_open", 6.5, false},
    {"08_00_iris_alone_last", 8.0, true},
    {"08_00_sphere_over_iris", 8.0, false},
    {"08_50_iris_mask_gone", 8.5, false},
    {"09_00_sphere_first_sparkles", 9.0, false},
    {"10_00_iris_last", 10.0, true},
    {"10_00_sphere_alone", 10.0, false},
    {"10_50_sphere_before_globe", 10.5, false},
    {"11_00_sphere_globe", 11.0, false},
    {"13_50_sphere_thrown_out", 13.5, false},
    {"16_00_sphere_alone_last", 16.0, true},
    {"16_00_tree_over_sphere", 16.0, false},
    {"17_00_tree_growing", 17.0, false},
    {"18_00_sphere_last", 18.0, true},
    {"18_00_tree_alone", 18.0, false},
    {"19_85_tree_alone_last", 19.85, true},
    {"19_85_boxfield_over_tree", 19.85, false},
    {"21_00_tree_last", 21.0, true},
    {"21_00_boxfield_alone", 21.0, false},
    {"23_00_boxfield_flight", 23.0, false},
    {"28_00_boxfield_alone_last", 28.0, true},
    {"28_00_crossfade_start", 28.0, false},
    {"28_25_crossfade_half", 28.25, false},
    {"28_45_crossfade_fading", 28.45, false},
    {"28_75_boxfield_hidden_last", 28.75, true},
    {"28_75_swarm_alone", 28.75, false},
    {"31_00_swarm", 31.0, false},
    {"33_00_swarm_eyelid_returns", 33.0, false},
    {"34_00_end_picture_hidden", 34.0, false},
    {"35_00_end_picture_blink", 35.0, false},
    {"35_25_end_picture_half", 35.25, false},
    {"35_50_end_picture_full", 35.5, false},
    {"36_50_eye_shutting", 36.5, false},
    {"36_75_end_picture_fading", 36.75, false},
    {"37_00_eye_shut", 37.0, false},
    {"37_50_last_block", 37.5, false},
    {"38_00_last_frame", 38.0, true},
};

// Names the moment in a failure, in place of its bytes.
void PrintTo(const Moment& m, std::ostream* os)
{
    *os << m.name;
}

int64_t frameOf(const Moment& m)
{
    const int64_t k = firstFrameAt(m.blocks, kFps);
    return m.before ? k - 1 : k;
}

std::string referencePath(const Moment& m)
{
    return std::string(GOLDEN_DIR) + "/" + m.name + ".png";
}

std::string failureDir()
{
    const char* dir = std::getenv("PLIX_GOLDEN_FAILURES");
    return dir && *dir ? dir : GOLDEN_FAILURE_DIR;
}

bool updating()
{
    const char* v = std::getenv("PLIX_UPDATE_GOLDEN");
    return v && *v && std::string(v) != "0";
}

// RGB rows, top row first; empty when the file is missing or not a PNG of that size.
std::vector<uint8_t> readPng(const std::string& path, int width, int height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    if (int(image.width) != width || int(image.height) != height) {
        png_image_free(&image);
        return {};
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return {};
    return rgb;
}

// References are written once and kept in the repository: the strongest compression.
bool writeReference(const std::string& path, const std::vector<uint8_t>& rgb)
{
    return writePngFile(path, kWidth, kHeight, rgb.data(), PngPacking::Smallest);
}

struct Comparison {
    int differing = 0; // pixels beyond the tolerance
    int largest = 0;   // largest channel difference
    double mean = 0;   // mean channel difference
};

Comparison compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int tolerance)
{
    Comparison c;
    long long sum = 0;
    for (size_t i = 0; i < a.size(); i += 3) {
        int most = 0;
        for (int ch = 0; ch < 3; ++ch) {
            const int d = std::abs(int(a[i + ch]) - int(b[i + ch]));
            sum += d;
            most = std::max(most, d);
        }
        c.differing += most > tolerance;
        c.largest = std::max(c.largest, most);
    }
    c.mean = double(sum) / double(a.size());
    return c;
}

// The difference, eight times brighter, with every pixel beyond the tolerance in full red
// over a dim copy of the reference so a person sees where it lies.
std::vector<uint8_t> differencePicture(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& reference,
                                       int tolerance)
{
    std::vector<uint8_t> out(actual.size());
    for (size_t i = 0; i < actual.size(); i += 3) {
        int most = 0;
        for (int ch = 0; ch < 3; ++ch)
            most = std::max(most, std::abs(int(actual[i + ch]) - int(reference[i + ch])));
        for (int ch = 0; ch < 3; ++ch) {
            const int d = std::abs(int(actual[i + ch]) - int(reference[i + ch]));
            out[i + ch] = uint8_t(std::min(255, d * 8 + reference[i + ch] / 5));
        }
        if (most > tolerance) {
            out[i] = 255;
            out[i + 1] = out[i + 2] = 0;
        }
    }
    return out;
}

// The demo's start-up as the capture tool's worker runs it: one windowed display mode of
// the frame's size, the engine's start-up, the assets, the blank frame, the offline music.
class GoldenRun : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        if (started)
            return;
        started = true;
        startSeed = directorSeed;
        static const DisplayMode mode = {"golden", kWidth, kHeight, 32, kFps};
        headlessSetModes(&mode, 1, 0);
        displayModeIndex = 0;
        fullscreen = 0;
        loopDemo = 0;
        antiAlias = 0;
        setAspectChoice(2); // 16:9, the picture fills the screen
        loadDemo(DemoClock::Offline);
        resetFrameState(&clearOnly);
        plixSwapBuffers();
        startDemoMusic(DemoClock::Offline);
        drainGLErrors();
    }

    static void drainGLErrors()
    {
        while (glGetError() != GL_NO_ERROR) {
        }
    }

    // One pass of the frame loop at the music's position, with the grain's stream where a
    // whole run has it before frame k of the grid; false (and a failure) on a GL error.
    static bool drawAtClock(int64_t k, int fps = kFps)
    {
        directorSeed = directorSeedBefore(startSeed, k);
        polygonCount = 0;
        vertexCount = 0;
        Director();
        const GLenum error = glGetError();
        EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR))
            << "GL error 0x" << std::hex << error << std::dec << " in frame " << k << " at " << fps << " fps";
        drainGLErrors();
        return error == GL_NO_ERROR;
    }

    // Frame k of the grid, as the capture draws it.
    static bool drawFrame(int64_t k, int fps = kFps)
    {
        plixMusicSetOfflineTime(int(frameMs(k, fps)));
        return drawAtClock(k, fps);
    }

    // The frame just drawn as RGB rows, top row first; then the frame is presented.
    static std::vector<uint8_t> readBack()
    {
        std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4), rgb(size_t(kWidth) * kHeight * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    rgb[(size_t(y) * kWidth + x) * 3 + ch] = rgba[(size_t(kHeight - 1 - y) * kWidth + x) * 4 + ch];
        plixSwapBuffers();
        quitCounter = 0;
        return rgb;
    }

    static std::vector<uint8_t> render(int64_t k)
    {
        drawFrame(k);
        return readBack();
    }

    // Frames 0 .. end - 1 of the grid, each drawn and presented, as a run from block 0.
    static void drawFramesBefore(int64_t end, int fps)
    {
        for (int64_t j = 0; j < end; ++j) {
            drawFrame(j, fps);
            readBack();
        }
    }

    static inline bool started = false;
    static inline uint32_t startSeed = 0;
};

class GoldenFrames : public GoldenRun, public ::testing::WithParamInterface<Moment>
{
};

TEST_P(GoldenFrames, MatchesTheReference)
{
    const Moment& m = GetParam();
    ASSERT_EQ(screenWidth, kWidth);
    ASSERT_EQ(screenHeight, kHeight);
    const int64_t k = frameOf(m);
    const std::vector<uint8_t> actual = render(k);
    const std::string reference = referencePath(m);

    if (updating()) {
        ASSERT_TRUE(writeReference(reference, actual)) << "cannot write " << reference;
        std::printf("wrote %s (frame %lld, block %.4f)\n", reference.c_str(), static_cast<long long>(k),
                    double(frameBlocks(k, kFps)));
        return;
    }

    const std::vector<uint8_t> expected = readPng(reference, kWidth, kHeight);
    const fs::path out = failureDir();
    auto keep = [&](const char* what, const std::vector<uint8_t>& rgb) {
        fs::create_directories(out);
        const std::string path = (out / (std::string(m.name) + "-" + what + ".png")).string();
        EXPECT_TRUE(writePngFile(path, kWidth, kHeight, rgb.data())) << "cannot write " << path;
    };
    if (expected.empty()) {
        keep("actual", actual);
        FAIL() << "no reference picture " << reference << " (" << kWidth << " x " << kHeight
               << " PNG); the frame is in " << out.string() << "; scripts/update-golden makes the references";
    }
    const Limits l = limits();
    const Comparison c = compare(actual, expected, l.tolerance);
    const double share = double(c.differing) / (kWidth * kHeight);
    if (share > l.maxShare || c.mean > l.maxMean) {
        keep("actual", actual);
        keep("reference", expected);
        keep("difference", differencePicture(actual, expected, l.tolerance));
        ADD_FAILURE() << "frame " << k << " (block " << frameBlocks(k, kFps) << ") differs from " << reference << ": "
                      << c.differing << " pixels (" << share * 100 << " %) off by more than " << l.tolerance
                      << " levels, largest " << c.largest << ", mean " << c.mean << " levels; the frame, the "
                      << "reference and their difference are in " << out.string() << "/" << m.name << "-*.png";
    }
}

INSTANTIATE_TEST_SUITE_P(Timeline, GoldenFrames, ::testing::ValuesIn(kMoments),
                         [](const ::testing::TestParamInfo<Moment>& info) { return std::string(info.param.name); });

// Every picture in tests/golden/ belongs to a moment of the table, so a moment taken out of
// the table does not leave a reference behind that nothing checks.
TEST(GoldenReferences, BelongToTheTable)
{
    if (updating())
        GTEST_SKIP() << "the references are being rewritten";
    for (const auto& entry : fs::directory_iterator(GOLDEN_DIR)) {
        const std::string stem = entry.path().stem().string();
        const bool known =
            std::any_of(std::begin(kMoments), std::end(kMoments), [&](const Moment& m) { return stem == m.name; });
        EXPECT_TRUE(known && entry.path().extension() == ".png") << entry.path() << " is no moment of the table";
    }
}

// The player's two ways to a moment of the swarm, block 30: started there (--start 30), and
// seeked there after a few frames from block 0 (what the seek keys do).
enum class Arrival { StartedThere, SeekedFromTheStart };

void PrintTo(Arrival a, std::ostream* os)
{
    *os << (a == Arrival::StartedThere ? "started there" : "seeked there");
}

constexpr float kLateBlock = 30.0f;
constexpr int kRunFps = 1; // the coarsest grid the capture draws

// The player's frame is drawn in a process of its own (a death-test child: this binary run
// again for the one test), which has loaded the demo and drawn nothing else; the capture's
// is drawn here after every frame of the grid from block 0, as a capture from its start
// draws it. The grain's stream moves on with every frame drawn, by design, so both frames
// get the grain a whole run has there.
class LateArrival : public GoldenRun, public ::testing::WithParamInterface<Arrival>
{
  protected:
    // Named once by the parent after its process, and handed to the child (which runs the
    // test body again up to the EXPECT_EXIT) in the environment: runs of other builds at the
    // same time keep to their own files.
    static std::string playerFramePath()
    {
        if (!std::getenv("GOLDEN_PLAYER_FRAME")) {
            const std::string path = ::testing::TempDir() + "golden_player_frame_" + std::to_string(getpid()) + ".rgb";
            setenv("GOLDEN_PLAYER_FRAME", path.c_str(), 1);
        }
        return std::getenv("GOLDEN_PLAYER_FRAME");
    }

    // The child's work: the player's way there, its frame written to the file, and the exit.
    static void playerFrame(Arrival a, int64_t k)
    {
        if (a == Arrival::SeekedFromTheStart)
            drawFramesBefore(4, kRunFps);
        plixMusicSeek(kLateBlock);
        // The device clock would have moved on by the first frame; the offline one is put
        // where the capture's frame at block 30 is.
        plixMusicSetOfflineTime(int(frameMs(k, kRunFps)));
        bool ok = drawAtClock(k, kRunFps);
        const std::vector<uint8_t> rgb = readBack();
        std::ofstream out(playerFramePath(), std::ios::binary);
        ok = ok && out.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size())).good();
        out.close();
        std::_Exit(ok ? 0 : 1);
    }

    // The capture's frame k after every frame before it, drawn once for both cases.
    static const std::vector<uint8_t>& captureFrame(int64_t k)
    {
        static const std::vector<uint8_t> frame = [k] {
            drawFramesBefore(k, kRunFps);
            drawFrame(k, kRunFps);
            return readBack();
        }();
        return frame;
    }
};

TEST_P(LateArrival, ShowsTheCapturesFrame)
{
    const Arrival a = GetParam();
    const int64_t k = firstFrameAt(kLateBlock, kRunFps);
    const std::string path = playerFramePath();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(playerFrame(a, k), ::testing::ExitedWithCode(0), "");

    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> player((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    fs::remove(path);
    const std::vector<uint8_t>& capture = captureFrame(k);
    ASSERT_EQ(player.size(), capture.size()) << "the player's frame was not written whole";
    const Comparison c = compare(player, capture, 0);
    EXPECT_EQ(c.differing, 0) << c.differing << " pixels differ from the capture's frame " << k << " (block "
                              << frameBlocks(k, kRunFps) << "), largest by " << c.largest << " levels";
}

INSTANTIATE_TEST_SUITE_P(Player, LateArrival, ::testing::Values(Arrival::StartedThere, Arrival::SeekedFromTheStart),
                         [](const ::testing::TestParamInfo<Arrival>& info) {
                             return std::string(info.param == Arrival::StartedThere ? "StartedThere" : "Seeked");
                         });

} // namespace

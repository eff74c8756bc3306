// The capture program end to end, run from the repository root as a user runs it: the
// frames and sound a range gives, determinism across runs, ranges and jobs, the video
// path, and the exit codes for bad arguments and missing data.
#include "engine/music/music.h"
#include "tools/capture/grid.h"

#include <gtest/gtest.h>
#include <png.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

struct RunResult {
    int code;
    std::string output; // standard output and standard error together
};

// Runs the program with the given arguments in dir (the repository root by default),
// with an environment prefix such as "PATH=/nowhere".
RunResult capture(const std::string& args, const std::string& dir = "", const std::string& env = "")
{
    const fs::path log = fs::temp_directory_path() / ("capture-run-" + std::to_string(getpid()) + ".log");
    const std::string command = (dir.empty() ? "" : "cd '" + dir + "' && ") + "env " + env + " '" +
                                fs::absolute(CAPTURE_PROGRAM).string() + "' " + args + " >'" + log.string() +
                                "' 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    RunResult r{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
    fs::remove(log);
    return r;
}

std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> framesIn(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".png")
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string frameName(int64_t k)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(k));
    return name;
}

uint32_t bigEndian(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint8_t(b[at + 3]);
}

uint32_t littleEndian(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

// RGB rows of a PNG, top row first; empty when it cannot be read.
std::vector<std::vector<uint8_t>> pngRows(const fs::path& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<std::vector<uint8_t>> rows;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return rows;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return rows;
    for (uint32_t y = 0; y < image.height; ++y)
        rows.emplace_back(pixels.begin() + y * image.width * 3, pixels.begin() + (y + 1) * image.width * 3);
    return rows;
}

bool allBlack(const std::vector<uint8_t>& row)
{
    return std::all_of(row.begin(), row.end(), [](uint8_t v) { return v == 0; });
}

class CaptureRun : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        tempoBpm = kDemoTempo;
        dir = fs::temp_directory_path() / ("capture-test-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Every frame file of a equals the same file of b (b may hold more).
    static void expectSameFrames(const fs::path& a, const fs::path& b)
    {
        const std::vector<std::string> names = framesIn(a);
        ASSERT_FALSE(names.empty());
        for (const std::string& n : names)
            ASSERT_TRUE(readBytes(a / n) == readBytes(b / n)) << n << " differs between " << a << " and " << b;
    }

    fs::path dir;
};

} // namespace

TEST_F(CaptureRun, ARangeGivesItsFramesAtItsSizeAndItsSound)
{
    const RunResult r = capture("--start 1 --end 1.03 --size 320x180 --quiet --out " + (dir / "a").string());
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("GL errors: none"), std::string::npos) << r.output;

    const FrameRange range = captureRange(1.0, 1.03, 60, INT64_MAX);
    std::vector<std::string> expected;
    for (int64_t k = range.first; k < range.end; ++k)
        expected.push_back(frameName(k));
    ASSERT_EQ(framesIn(dir / "a"), expected);
    for (const std::string& n : expected) {
        const std::string png = readBytes(dir / "a" / n);
        ASSERT_GT(png.size(), 26u);
        EXPECT_EQ(png.substr(12, 4), "IHDR");
        EXPECT_EQ(bigEndian(png, 16), 320u) << n;
        EXPECT_EQ(bigEndian(png, 20), 180u) << n;
        EXPECT_EQ(png[24], 8) << n; // 8 bits
        EXPECT_EQ(png[25], 2) << n; // RGB
    }

    // 16-bit stereo at 44100 Hz, exactly as long as the frames last.
    const std::string wav = readBytes(dir / "a" / "tune.wav");
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(littleEndian(wav, 24), 44100u);
    const uint32_t frames = uint32_t(frameSample(range.end, 60) - frameSample(range.first, 60));
    EXPECT_EQ(frames, range.count() * 735);
    EXPECT_EQ(littleEndian(wav, 40), frames * 4);
    EXPECT_EQ(wav.size(), 44u + frames * 4);
}

TEST_F(CaptureRun, AFrameIsTheWholeWindowWithItsLetterbox)
{
    // At 4:3 the 16:9 picture fills the middle 180 of 240 rows; the bars stay black.
    const RunResult r = capture("--start 4.5 --end 4.501 --size 320x240 --aspect 4:3 --quiet --out " + dir.string());
    ASSERT_EQ(r.code, 0) << r.output;
    const std::vector<std::string> names = framesIn(dir);
    ASSERT_EQ(names.size(), 1u);
    const auto rows = pngRows(dir / names[0]);
    ASSERT_EQ(rows.size(), 240u);
    for (int y : {0, 29, 210, 239})
        EXPECT_TRUE(allBlack(rows[size_t(y)])) << "row " << y;
    for (int y : {30, 120, 209})
        EXPECT_FALSE(allBlack(rows[size_t(y)])) << "row " << y;
}

TEST_F(CaptureRun, SameBytesWhateverTheRunTheRangeOrTheJobs)
{
    // The whole demo on a coarse grid, then again in three workers, then late ranges from
    // scratch: a worker that starts mid-demo must first fill what a whole run filled on the
    // way. From block 20 that is the particles' spin tables (made at block 9, they turn the
    // tree's sparkles), from block 30 the swarm's table (made at block 28). At this size a
    // wrong spin table shows (at 128x72 it does not).
    const std::string grid = "--fps 1 --size 320x180 --quiet";
    const fs::path whole = dir / "whole", jobs = dir / "jobs";
    RunResult r = capture(grid + " --out " + whole.string());
    ASSERT_EQ(r.code, 0) << r.output;
    r = capture(grid + " --jobs 3 --out " + jobs.string());
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(framesIn(jobs), framesIn(whole));
    expectSameFrames(jobs, whole);
    EXPECT_EQ(readBytes(jobs / "tune.wav"), readBytes(whole / "tune.wav"));

    for (double start : {20.0, 30.0}) {
        const fs::path late = dir / ("late" + std::to_string(int(start)));
        const std::string range = grid + " --start " + std::to_string(start) + " --end " + std::to_string(start + 0.5);
        r = capture(range + " --out " + late.string());
        ASSERT_EQ(r.code, 0) << r.output;
        const FrameRange lateRange = captureRange(start, start + 0.5, 1, INT64_MAX);
        ASSERT_EQ(framesIn(late).size(), size_t(lateRange.count()));
        EXPECT_EQ(framesIn(late).front(), frameName(lateRange.first));
        expectSameFrames(late, whole);

        // Its sound is the same stretch of the whole run's sound.
        const std::string wholeWav = readBytes(whole / "tune.wav");
        const std::string lateWav = readBytes(late / "tune.wav");
        const size_t offset = 44 + size_t(frameSample(lateRange.first, 1)) * 4;
        ASSERT_GE(wholeWav.size(), offset + lateWav.size() - 44);
        EXPECT_TRUE(wholeWav.compare(offset, lateWav.size() - 44, lateWav, 44) == 0) << start;

        // And the same arguments again give the same bytes again.
        const fs::path again = dir / ("again" + std::to_string(int(start)));
        r = capture(range + " --out " + again.string());
        ASSERT_EQ(r.code, 0) << r.output;
        expectSameFrames(again, late);
    }
}

TEST_F(CaptureRun, BadArgumentsExitWithCodeTwoAndTheUsage)
{
    for (const char* args : {"--fps 0", "--size 100", "--aspect 5:4", "--jobs 0", "--start 5 --end 4", "--bogus",
                             "--fps 1 --start 0.5 --end 0.50001", "--out"}) {
        const RunResult r = capture(args);
        EXPECT_EQ(r.code, 2) << args << "\n" << r.output;
        EXPECT_NE(r.output.find("usage: ombravel-capture"), std::string::npos) << args;
    }
    const RunResult help = capture("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.output.find("usage: ombravel-capture"), std::string::npos);
}

TEST_F(CaptureRun, MissingDataIsTheDemosFatalError)
{
    // An empty data/: the first picture loadAssets reads, reported once however many jobs.
    fs::create_directories(dir / "data");
    RunResult r = capture("--end 0.1 --jobs 3 --quiet --out frames", dir.string());
    EXPECT_EQ(r.code, 1) << r.output;
    const std::string message = "error opening file: data/pallero1.jpg";
    ASSERT_NE(r.output.find(message), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(message), r.output.rfind(message)) << r.output;

    // Every picture but no tune: the music's start reports it.
    for (const auto& e : fs::directory_iterator(fs::current_path() / "data"))
        if (e.path().extension() == ".jpg")
            fs::create_symlink(e.path(), dir / "data" / e.path().filename());
    r = capture("--end 0.1 --quiet --out frames", dir.string());
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("error opening file: data/vika3.ogg"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir / "frames" / "frame-000000.png"));
}

TEST_F(CaptureRun, StartedElsewhereItFindsTheDataAndWritesWhereStarted)
{
    // No data/ here: like the demo, the tool reads the one the build made. Under the
    // sanitizers this one run skips the leak check: started from a scratch folder on a
    // two-core machine, the leak checker's own thread crashes while it stops the GL driver's
    // threads (every time, and only here); the other runs of the tool keep the check.
    const RunResult r =
        capture("--end 0.01 --size 160x90 --quiet --out frames", dir.string(), "ASAN_OPTIONS=detect_leaks=0");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(fs::exists(dir / "frames" / "frame-000000.png"));
    EXPECT_TRUE(fs::exists(dir / "frames" / "tune.wav"));
}

TEST_F(CaptureRun, VideoHoldsTheFramesAndTheSound)
{
    const RunResult none = capture("--end 0.1 --video " + (dir / "v.mp4").string(), "", "PATH=/nowhere");
    EXPECT_EQ(none.code, 1) << none.output;
    EXPECT_NE(none.output.find("ffmpeg"), std::string::npos) << none.output;

    if (std::system("command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null") != 0)
        GTEST_SKIP() << "ffmpeg is not installed (scripts/setup installs it)";
    const fs::path video = dir / "v.mp4";
    const RunResult r = capture("--start 2 --end 2.2 --fps 30 --size 160x90 --jobs 2 --quiet --out " +
                                (dir / "frames").string() + " --video " + video.string());
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_FALSE(fs::exists(dir / "frames")) << "PNG frames written next to the video";

    const fs::path probe = dir / "probe.txt";
    const std::string command =
        "ffprobe -v error -count_frames -show_entries stream=codec_name,nb_read_frames,r_frame_rate "
        "-of csv=p=0 '" +
        video.string() + "' >'" + probe.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string streams = readBytes(probe);
    const int64_t frames = captureRange(2.0, 2.2, 30, INT64_MAX).count();
    EXPECT_NE(streams.find("h264,30/1," + std::to_string(frames)), std::string::npos) << streams;
    EXPECT_NE(streams.find("aac,"), std::string::npos) << streams;
}

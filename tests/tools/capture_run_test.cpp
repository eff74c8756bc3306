// The capture program end to end, run from the repository root as a user runs it: the
// frames and sound a range gives, determinism across runs, ranges and jobs, the video
// path, and the exit codes for bad arguments and missing data.
#include "engine/app/music/music.h"
#include "tests/tools/capture_support.h"
#include "tools/capture/downscale.h"
#include "tools/capture/grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

TEST_F(CaptureRun, ARangeGivesItsFramesAtItsSizeAndItsSound)
{
    const RunResult r = capture("--start 1 --end 1.03 --size 320x180 --out " + (dir / "a").string());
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

TEST_F(CaptureRun, BadArgumentsExitWithCodeTwoAndTheHint)
{
    for (const char* args : {"--fps 0", "--size 100", "--aspect 5:4", "--jobs 0", "--start 5 --end 4", "--bogus",
                             "--fps 1 --start 0.5 --end 0.50001", "--out"}) {
        const RunResult r = capture(args);
        EXPECT_EQ(r.code, 2) << args << "\n" << r.output;
        EXPECT_EQ(r.output.rfind("ombravel-capture: ", 0), 0u) << args << "\n" << r.output;
        EXPECT_NE(r.output.find("; try --help\n"), std::string::npos) << args << "\n" << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << args << "\n" << r.output;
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

TEST_F(CaptureRun, SupersamplingIsTheLargerPictureScaledDown)
{
    // --ss 2 at 160x90 draws the 320x180 picture and averages each 2x2 block in linear
    // light: the same bytes as the 320x180 capture scaled down by the same filter.
    const std::string range = "--start 24 --end 24.02 --quiet ";
    RunResult r = capture(range + "--size 160x90 --ss 2 --out " + (dir / "ss").string());
    ASSERT_EQ(r.code, 0) << r.output;
    r = capture(range + "--size 320x180 --out " + (dir / "big").string());
    ASSERT_EQ(r.code, 0) << r.output;
    const std::vector<std::string> names = framesIn(dir / "ss");
    ASSERT_EQ(names, framesIn(dir / "big"));
    for (const std::string& n : names) {
        const auto big = pngRows(dir / "big" / n), small = pngRows(dir / "ss" / n);
        ASSERT_EQ(big.size(), 180u);
        ASSERT_EQ(small.size(), 90u);
        std::vector<uint8_t> bigPixels, expected(160 * 90 * 3), got;
        for (const auto& row : big)
            bigPixels.insert(bigPixels.end(), row.begin(), row.end());
        for (const auto& row : small)
            got.insert(got.end(), row.begin(), row.end());
        downscale(bigPixels.data(), 160, 90, 2, expected.data());
        EXPECT_TRUE(got == expected) << n;
        EXPECT_NE(std::count(got.begin(), got.end(), 0), std::ptrdiff_t(got.size())) << n << " is black";
    }
}

TEST_F(CaptureRun, LosslessVideoKeepsEveryPixel)
{
    if (std::system("command -v ffmpeg >/dev/null") != 0)
        GTEST_SKIP() << "ffmpeg is not installed (scripts/setup installs it)";
    const std::string range = "--start 2 --end 2.02 --size 160x90 --quiet ";
    RunResult r = capture(range + "--out " + (dir / "png").string());
    ASSERT_EQ(r.code, 0) << r.output;
    r = capture(range + "--jobs 2 --lossless --video " + (dir / "v.mkv").string());
    ASSERT_EQ(r.code, 0) << r.output;
    const fs::path raw = dir / "v.rgb";
    const std::string decode =
        "ffmpeg -v error -i '" + (dir / "v.mkv").string() + "' -f rawvideo -pix_fmt rgb24 '" + raw.string() + "'";
    ASSERT_EQ(std::system(decode.c_str()), 0);
    std::string expected;
    for (const std::string& n : framesIn(dir / "png"))
        for (const auto& row : pngRows(dir / "png" / n))
            expected.append(row.begin(), row.end());
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(readBytes(raw) == expected)
        << "decoded " << readBytes(raw).size() << " bytes, " << expected.size() << " expected";
    r = capture(range + "--lossless --video " + (dir / "v.mp4").string());
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_NE(r.output.find(".mkv"), std::string::npos) << r.output;
}

TEST_F(CaptureRun, WithoutATerminalProgressComesAsPlainLines)
{
    // Output to a file: a plain line at every tenth (or every ten seconds), the last at
    // 100 %, no carriage returns; then the report and the one-line result.
    const FrameRange range = captureRange(1.0, 1.2, 60, INT64_MAX);
    RunResult r = capture("--start 1 --end 1.2 --size 160x90 --jobs 2 --out " + (dir / "a").string());
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find('\r'), std::string::npos);
    std::vector<int64_t> counts;
    size_t at = 0;
    while ((at = r.output.find("progress: ", at)) != std::string::npos) {
        at += 10;
        counts.push_back(std::atoll(r.output.c_str() + at));
        EXPECT_EQ(r.output.compare(r.output.find(' ', at), 4, " of "), 0);
    }
    ASSERT_GE(counts.size(), 5u) << r.output;
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end())) << r.output;
    EXPECT_EQ(counts.back(), range.count());
    const std::string last = std::to_string(range.count()) + " of " + std::to_string(range.count()) + " frames (100 %)";
    EXPECT_NE(r.output.find(last), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(" left"), std::string::npos) << r.output;
    // The report fits 80 columns.
    size_t begin = 0;
    const size_t reportStart = r.output.find("frames " + std::to_string(range.first));
    ASSERT_NE(reportStart, std::string::npos) << r.output;
    begin = reportStart;
    const size_t reportEnd = r.output.rfind("ombravel-capture: ");
    while (begin < reportEnd) {
        const size_t end = r.output.find('\n', begin);
        EXPECT_LE(end - begin, 80u) << r.output.substr(begin, end - begin);
        begin = end + 1;
    }

    // --quiet: the result line alone.
    r = capture("--start 1 --end 1.2 --size 160x90 --jobs 2 --quiet --out " + (dir / "b").string());
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    EXPECT_EQ(r.output.rfind("ombravel-capture: " + std::to_string(range.count()) + " frames of 160x90", 0), 0u)
        << r.output;
}

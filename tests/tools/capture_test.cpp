// The capture tool's arguments and frame grid: what is accepted and refused, which frames a
// range holds, how a range is shared among workers, and which frames a worker replays.
#include "demo/assets.h"
#include "engine/app/music/music.h"
#include "tools/capture/downscale.h"
#include "tools/capture/grid.h"
#include "tools/capture/jobs.h"
#include "tools/capture/options.h"
#include "tools/capture/report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

ParseResult parse(std::vector<const char*> args, CaptureOptions* o, std::string* error = nullptr)
{
    args.insert(args.begin(), "ombravel-capture");
    std::string ignored;
    return parseCaptureArguments(int(args.size()), args.data(), o, error ? error : &ignored);
}

class CaptureGrid : public ::testing::Test
{
  protected:
    void SetUp() override { tempoBpm = kDemoTempo; }
};

} // namespace

TEST(CaptureOptions, DefaultsAndEveryOption)
{
    CaptureOptions o;
    ASSERT_EQ(parse({}, &o), ParseResult::Run);
    EXPECT_EQ(o.startBlocks, 0.0);
    EXPECT_EQ(o.endBlocks, 38.0);
    EXPECT_EQ(o.fps, 60);
    EXPECT_EQ(o.width, 1280);
    EXPECT_EQ(o.height, 720);
    EXPECT_EQ(o.aspectChoice, 2);
    EXPECT_FALSE(o.antiAlias);
    EXPECT_EQ(o.jobs, 0); // from the machine
    EXPECT_EQ(o.supersample, 1);
    EXPECT_EQ(o.partIndex, 1);
    EXPECT_EQ(o.partCount, 1);
    EXPECT_FALSE(o.lossless);
    EXPECT_EQ(o.outDir, "out");
    EXPECT_EQ(o.videoPath, "");
    EXPECT_FALSE(o.quiet);

    ASSERT_EQ(parse({"--start", "1.5", "--end=2.25", "--fps", "24", "--size", "640x360", "--aspect", "4:3", "--aa",
                     "--jobs=3", "--out", "frames", "--video", "a.mkv", "--quiet"},
                    &o),
              ParseResult::Run);
    EXPECT_EQ(o.startBlocks, 1.5);
    EXPECT_EQ(o.endBlocks, 2.25);
    EXPECT_EQ(o.fps, 24);
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 360);
    EXPECT_EQ(o.aspectChoice, 0);
    EXPECT_TRUE(o.antiAlias);
    EXPECT_EQ(o.jobs, 3);
    EXPECT_EQ(o.outDir, "frames");
    EXPECT_EQ(o.videoPath, "a.mkv");
    EXPECT_TRUE(o.quiet);

    ASSERT_EQ(parse({"--aspect", "16:10"}, &o), ParseResult::Run);
    EXPECT_EQ(o.aspectChoice, 1);
    ASSERT_EQ(
        parse({"--jobs", "auto", "--ss=3", "--size", "1920X1080", "--part", "3/8", "--start", "38", "--end", "38"}, &o),
        ParseResult::Bad); // an empty range
    ASSERT_EQ(parse({"--jobs", "auto", "--ss=3", "--size", "1920X1080", "--part", "3/8", "--end", "37.5"}, &o),
              ParseResult::Run);
    EXPECT_EQ(o.jobs, 0);
    EXPECT_EQ(o.supersample, 3);
    EXPECT_EQ(o.width, 1920);
    EXPECT_EQ(o.partIndex, 3);
    EXPECT_EQ(o.partCount, 8);
    ASSERT_EQ(parse({"--join", "frames", "--video", "a.mkv", "--lossless"}, &o), ParseResult::Run);
    EXPECT_EQ(o.joinDir, "frames");
    EXPECT_TRUE(o.lossless);
    EXPECT_EQ(parse({"--help"}, &o), ParseResult::Help);
    EXPECT_EQ(parse({"--fps", "0", "-h"}, &o), ParseResult::Bad); // the first fault stops it
    EXPECT_EQ(parse({"-h"}, &o), ParseResult::Help);
}

TEST(CaptureOptions, BadArgumentsAreRefusedWithTheirName)
{
    const struct {
        std::vector<const char*> args;
        const char* named;
    } cases[] = {
        {{"--fps", "0"}, "--fps"},
        {{"--fps", "1001"}, "--fps"},
        {{"--fps", "30.5"}, "--fps"},
        {{"--fps", "+30"}, "--fps"},
        {{"--fps"}, "--fps"},
        {{"--size", "1280"}, "--size"},
        {{"--size", "1280x"}, "--size"},
        {{"--size", "63x64"}, "--size"},
        {{"--size", "64x8193"}, "--size"},
        {{"--size", "-640x360"}, "--size"},
        {{"--aspect", "21:9"}, "--aspect"},
        {{"--jobs", "0"}, "--jobs"},
        {{"--jobs", "65"}, "--jobs"},
        {{"--start", "-1"}, "--start"},
        {{"--start", "nan"}, "--start"},
        {{"--end", "1e400"}, "--end"},
        {{"--end", "3x"}, "--end"},
        {{"--out", ""}, "--out"},
        {{"--video="}, "--video"},
        {{"--aa=1"}, "--aa"},
        {{"--frobnicate"}, "--frobnicate"},
        {{"frames"}, "frames"},
        {{"--start", "5", "--end", "5"}, "--start"},
        {{"--start", "6", "--end", "5"}, "--start"},
        {{"--start", "1e17"}, "--start"},
        {{"--start", "38.5"}, "--start"},
        {{"--end", "1e30"}, "--end"},
        {{"--start", " 1"}, "--start"},
        {{"--jobs", "autox"}, "--jobs"},
        {{"--jobs", "99999999999999999999"}, "--jobs"},
        {{"--ss", "4"}, "--ss"},
        {{"--ss", "0"}, "--ss"},
        {{"--size", "4000x2000", "--ss", "3"}, "--ss 3"},
        {{"--part", "0/4"}, "--part"},
        {{"--part", "5/4"}, "--part"},
        {{"--part", "1/0"}, "--part"},
        {{"--part", "2"}, "--part"},
        {{"--part", "2/4", "--video", "a.mp4"}, "--part"},
        {{"--join", "frames"}, "--join"},
        {{"--join", "frames", "--video", "a.mp4", "--part", "1/2"}, "--join"},
        {{"--lossless"}, "--lossless"},
        {{"--lossless=1"}, "--lossless"},
    };
    for (const auto& c : cases) {
        CaptureOptions o;
        std::string error;
        EXPECT_EQ(parse(c.args, &o, &error), ParseResult::Bad) << c.args[0];
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
}

TEST_F(CaptureGrid, FrameTimesFollowTheMusicClock)
{
    // Frame k is k / fps seconds in whole milliseconds, read as the clock reads them.
    EXPECT_EQ(frameMs(1, 60), 16);
    EXPECT_EQ(frameMs(3, 60), 50);
    EXPECT_EQ(frameMs(16836, 60), 280600);
    EXPECT_EQ(frameBlocks(7, 60), msToBlocks(116.0));
    // 44100 / 60 sound frames per picture frame, exactly; other rates round down.
    EXPECT_EQ(frameSample(1, 60), 735);
    EXPECT_EQ(frameSample(7, 24), 12862);
    EXPECT_EQ(frameSample(24, 24), 44100);
}

TEST_F(CaptureGrid, RangesHoldTheFramesWhoseTimesLieInside)
{
    for (int fps : {1, 7, 24, 60, 1000}) {
        for (double start : {0.0, 0.5, 1.0, 19.85, 28.75, 37.99}) {
            const FrameRange r = captureRange(start, 38.0, fps, INT64_MAX);
            EXPECT_GE(double(frameBlocks(r.first, fps)), start) << fps << " " << start;
            if (r.first > 0) {
                EXPECT_LT(double(frameBlocks(r.first - 1, fps)), start) << fps << " " << start;
            }
            EXPECT_LT(double(frameBlocks(r.end - 1, fps)), 38.0);
            EXPECT_GE(double(frameBlocks(r.end, fps)), 38.0);
        }
    }
    // The whole demo at 60 fps: 280.615 s.
    const FrameRange whole = captureRange(0.0, 38.0, 60, INT64_MAX);
    EXPECT_EQ(whole.first, 0);
    EXPECT_EQ(whole.end, 16837);
    // Past block 38 the demo has ended; a tune that ends sooner ends the capture with it.
    EXPECT_EQ(captureRange(0.0, 50.0, 60, INT64_MAX).end, 16837);
    EXPECT_EQ(captureRange(0.0, 38.0, 60, 1000).end, 60);
    EXPECT_EQ(captureRange(0.5, 0.50001, 1, INT64_MAX).count(), 0);
}

TEST_F(CaptureGrid, PiecesCoverTheRangeInOrderAndShrinkTowardsTheEnd)
{
    const struct {
        FrameRange range;
        int jobs;
        int64_t align;
    } cases[] = {
        {{0, 16837}, 1, 1},  {{0, 16837}, 8, 1}, {{100, 110}, 2, 1}, {{5, 8}, 8, 1},
        {{0, 16837}, 15, 3}, {{10, 20}, 4, 3},   {{0, 8419}, 15, 1},
    };
    for (const auto& c : cases) {
        const std::vector<FrameRange> pieces = splitRange(c.range, c.jobs, c.align);
        ASSERT_FALSE(pieces.empty());
        if (c.jobs == 1) {
            ASSERT_EQ(pieces.size(), 1u);
        }
        int64_t next = c.range.first;
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].first, next);
            EXPECT_GT(pieces[i].count(), 0);
            if (i + 1 < pieces.size()) {
                EXPECT_EQ(pieces[i].count() % c.align, 0);
                EXPECT_GE(pieces[i].count() + 8 + c.align, pieces[i + 1].count()) << i;
            }
            next = pieces[i].end;
        }
        EXPECT_EQ(next, c.range.end);
        // Short ranges: a piece for each job, as far as the frames go.
        if (c.range.count() < 8 * c.jobs) {
            EXPECT_EQ(pieces.size(),
                      size_t(std::min<int64_t>(c.jobs, std::max<int64_t>(1, c.range.count() / c.align))));
        }
        // Long ranges: every job gets work at once, and the last pieces are short.
        if (c.range.count() > 1000 && c.jobs > 1) {
            EXPECT_GE(pieces.size(), size_t(2 * c.jobs));
            EXPECT_LE(pieces.back().count(), 16);
            EXPECT_LE(pieces.front().count(), c.range.count() / (2 * c.jobs) + c.align);
        }
    }
    EXPECT_EQ(videoPieceAlignment(60), 3);
    EXPECT_EQ(videoPieceAlignment(25), 1);
    EXPECT_EQ(videoPieceAlignment(7), 7);
}

TEST_F(CaptureGrid, WindowsAreFoundAsTheDirectorComparesTheirStarts)
{
    const int fps = 60;
    // 19.85 is compared in double precision, as the Director compares it.
    const int64_t k = firstFrameAt(19.85, fps);
    EXPECT_EQ(sceneWindowOf(frameBlocks(k, fps)), 5);
    EXPECT_EQ(sceneWindowOf(frameBlocks(k - 1, fps)), 4);
    EXPECT_EQ(sceneWindowOf(0.0f), 0);
    EXPECT_EQ(sceneWindowOf(37.9f), int(sceneWindows().size()) - 1);
}

TEST_F(CaptureGrid, PartsAreEqualPiecesThatCoverTheRange)
{
    for (const FrameRange whole : {FrameRange{0, 16837}, FrameRange{100, 103}, FrameRange{5, 6}}) {
        for (int n : {1, 2, 3, 7, 64}) {
            int64_t next = whole.first, smallest = INT64_MAX, largest = 0;
            for (int i = 1; i <= n; ++i) {
                const FrameRange p = partOfRange(whole, i, n);
                EXPECT_EQ(p.first, next) << i << "/" << n;
                next = p.end;
                smallest = std::min(smallest, p.count());
                largest = std::max(largest, p.count());
            }
            EXPECT_EQ(next, whole.end) << n;
            EXPECT_LE(largest - smallest, 1) << n; // equal by frame count
        }
    }
}

TEST(CaptureJobs, TheDefaultFillsTheCoresAndEveryCountFitsTheMemory)
{
    const int64_t gib = 1 << 20; // in KiB
    // Enough memory: a worker per core; asked for, as asked.
    EXPECT_EQ(chooseJobs(0, 15, 20 * gib, gib / 2).jobs, 15);
    EXPECT_EQ(chooseJobs(0, 2, 20 * gib, gib / 2).jobs, 2);
    EXPECT_EQ(chooseJobs(6, 15, 20 * gib, gib / 2).jobs, 6);
    // Too little: as many as fit in the free memory less its margin (a quarter, at most
    // 2 GiB), at least one.
    const JobChoice tight = chooseJobs(64, 15, 8 * gib, gib);
    EXPECT_EQ(tight.jobs, 6);
    EXPECT_TRUE(tight.limitedByMemory);
    EXPECT_EQ(chooseJobs(0, 15, gib / 2, gib).jobs, 1);
    EXPECT_FALSE(chooseJobs(0, 15, 0, gib).limitedByMemory); // memory unknown
    // Larger pictures need more, supersampling by the drawn size, a video its encoder.
    EXPECT_GT(workerMemoryKb(3840, 2160, 3840, 2160, false, false),
              2 * workerMemoryKb(1280, 720, 1280, 720, false, false));
    EXPECT_GT(workerMemoryKb(2560, 1440, 1280, 720, false, false), workerMemoryKb(1280, 720, 1280, 720, false, false));
    EXPECT_GT(workerMemoryKb(1280, 720, 1280, 720, true, false), workerMemoryKb(1280, 720, 1280, 720, false, false));
    // Threads: all the cores for one worker, one each once the workers fill them.
    EXPECT_EQ(rasterizerThreads(15, 15), 1);
    EXPECT_EQ(rasterizerThreads(1, 15), 15);
    EXPECT_EQ(rasterizerThreads(4, 15), 4);
}

TEST(CaptureDownscale, BlocksAreAveragedInLinearLight)
{
    // A 2x2 block of black and white is half the light: code 188, not 128. Flat blocks stay.
    const uint8_t rgb[4 * 2 * 3] = {0,   0,   0,   255, 255, 255, 10, 20, 30, 10, 20, 30,
                                    255, 255, 255, 0,   0,   0,   10, 20, 30, 10, 20, 30};
    uint8_t out[2 * 3] = {};
    downscale(rgb, 2, 1, 2, out);
    EXPECT_EQ(out[0], 188);
    EXPECT_EQ(out[1], 188);
    EXPECT_EQ(out[2], 188);
    EXPECT_EQ(out[3], 10);
    EXPECT_EQ(out[4], 20);
    EXPECT_EQ(out[5], 30);
    // Every flat block keeps its value exactly.
    for (int v = 0; v < 256; ++v) {
        std::vector<uint8_t> flat(3 * 3 * 3, uint8_t(v));
        uint8_t one[3];
        downscale(flat.data(), 1, 1, 3, one);
        ASSERT_EQ(one[0], v);
    }
}

TEST_F(CaptureGrid, TimeLeftPricesUnseenScenesByTheirMeasuredWeight)
{
    // Frames at 1 fps from block 0 to 16: the iris (blocks 0-10) costs twice the sphere.
    const FrameRange range = captureRange(0.0, 16.0, 1, INT64_MAX);
    TimeLeft t(range, 1);
    EXPECT_LT(t.secondsLeft(1.0, {}), 0.0); // nothing to go by yet
    // The first ten frames (all iris) at 200 ms each, in two seconds (one worker).
    for (int64_t k = 0; k < 10; ++k)
        t.frameDone(k, 200000);
    double left = 0.0;
    for (int64_t k = 10; k < range.end; ++k)
        left += priorWindowCost(sceneWindowOf(frameBlocks(k, 1))) / priorWindowCost(0) * 0.2;
    EXPECT_NEAR(t.secondsLeft(2.0, {}), left, 1e-6);
    // The same work in half the time (two workers): half the time left; unless all that is
    // left is one piece, which its one worker draws alone at the frame costs measured.
    EXPECT_NEAR(t.secondsLeft(1.0, {}), left / 2, 1e-6);
    EXPECT_NEAR(t.secondsLeft(1.0, {{10, range.end}}), left, 1e-6);
}

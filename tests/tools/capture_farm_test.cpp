// The capture split as a render farm splits it: --part I/N pieces drawn by separate
// processes under GNU parallel (the recipe the README gives), then --join checks the
// frames and makes the video. The frames must be those of one process drawing it all.
#include "tests/tools/capture_support.h"

#include <gtest/gtest.h>

#include <string>

// The first test draws one short range twice, as three parts sharing a folder and as a single
// process, compares the two folders, then joins the parts and probes the streams of the resulting
// video. The second damages a finished folder in two ways and expects the join to exit with code 1
// and name the frame at fault. Each join gets the same range options as the drawing runs, because
// they decide which frames it expects.
TEST_F(CaptureRun, PartsUnderGnuParallelJoinIntoTheWholeCapture)
{
    if (std::system("command -v parallel >/dev/null") != 0)
        GTEST_SKIP() << "GNU parallel is not installed (scripts/setup installs it)";
    const std::string program = fs::absolute(CAPTURE_PROGRAM).string();
    const std::string range = "--start 2 --end 2.3 --fps 30 --size 160x90";
    const fs::path farm = dir / "farm", one = dir / "one";
    // Three machines in the recipe, three local processes here.
    const std::string recipe = "parallel --halt now,fail=1 -j 3 '" + program + "' " + range +
                               " --jobs 1 --quiet --part {}/3 --out '" + farm.string() + "' ::: 1 2 3 >'" +
                               (dir / "parallel.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(recipe.c_str()), 0) << readBytes(dir / "parallel.log");
    RunResult r = capture(range + " --jobs 1 --quiet --out " + one.string());
    ASSERT_EQ(r.code, 0) << r.output;
    // expectSameFrames accepts extra frames in its second folder, so a frame that no part drew
    // shows up only in this comparison of names.
    EXPECT_EQ(framesIn(farm), framesIn(one));
    expectSameFrames(farm, one);
    EXPECT_FALSE(fs::exists(farm / "tune.wav")) << "a part wrote the sound";

    if (std::system("command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null") != 0)
        GTEST_SKIP() << "ffmpeg is not installed (scripts/setup installs it)";
    const fs::path video = dir / "farm.mp4";
    r = capture(range + " --quiet --join " + farm.string() + " --video " + video.string());
    ASSERT_EQ(r.code, 0) << r.output;
    // -count_frames decodes the stream to fill nb_read_frames, and p=0 drops the section name, so
    // the video's line begins "h264," followed by the count.
    const std::string probe = "ffprobe -v error -count_frames -show_entries stream=codec_name,nb_read_frames "
                              "-of csv=p=0 '" +
                              video.string() + "' >'" + (dir / "probe.txt").string() + "'";
    ASSERT_EQ(std::system(probe.c_str()), 0);
    const std::string streams = readBytes(dir / "probe.txt");
    EXPECT_NE(streams.find("h264," + std::to_string(captureRange(2.0, 2.3, 30, INT64_MAX).count())), std::string::npos)
        << streams;
    // The parts left no tune.wav, so this sound comes from the join run itself.
    EXPECT_NE(streams.find("aac"), std::string::npos) << streams;
}

TEST_F(CaptureRun, TheJoinRefusesAMissingOrBrokenFrame)
{
    if (std::system("command -v ffmpeg >/dev/null") != 0)
        GTEST_SKIP() << "ffmpeg is not installed (scripts/setup installs it)";
    const std::string range = "--start 2 --end 2.05 --fps 30 --size 160x90";
    const fs::path frames = dir / "frames";
    RunResult r = capture(range + " --quiet --out " + frames.string());
    ASSERT_EQ(r.code, 0) << r.output;
    const std::vector<std::string> names = framesIn(frames);
    // Frames 1 and 2 are damaged below, and frame 0 stays intact.
    ASSERT_GE(names.size(), 3u);
    const std::string join = range + " --join " + frames.string() + " --video " + (dir / "v.mp4").string();

    // A frame cut short, as a copy between machines can leave it.
    const std::string whole = readBytes(frames / names[1]);
    std::ofstream(frames / names[1], std::ios::binary) << whole.substr(0, whole.size() / 2);
    r = capture(join);
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find(names[1] + " is cut short"), std::string::npos) << r.output;

    // Removing the truncated frame too leaves only gaps for the second join to report.
    fs::remove(frames / names[1]);
    fs::remove(frames / names[2]);
    r = capture(join);
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("2 of the " + std::to_string(names.size()) + " frames are missing from " + frames.string() +
                            ", the first " + names[1]),
              std::string::npos)
        << r.output;
    EXPECT_TRUE(fs::is_empty(dir) || !fs::exists(dir / "v.mp4"));
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
}

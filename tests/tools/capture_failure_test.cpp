// The capture against a hostile user and a careless machine: absurd numbers, stop signals
// and a killed worker in the middle of the work, a full disk, a video it cannot write, a
// closed terminal. Each case asserts the exit code, the one line that says what happened,
// and that no file is left half-written under a final name.
#include "tests/tools/capture_support.h"

#include <sys/mount.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The line the capture ended with (its last line on standard error or output).
std::string lastLine(const std::string& output)
{
    std::string text = output;
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    const size_t newline = text.rfind('\n');
    return newline == std::string::npos ? text : text.substr(newline + 1);
}

// The workers of a capture: its children.
std::vector<pid_t> childrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    std::ifstream in("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
    pid_t pid = 0;
    while (in >> pid)
        children.push_back(pid);
    return children;
}

// A 3 MB tmpfs for the full disk, unmounted at the end; empty where mounting is not allowed.
struct SmallDisk {
    fs::path at;
    explicit SmallDisk(const fs::path& where)
    {
        fs::create_directories(where);
        if (mount("tmpfs", where.c_str(), "tmpfs", 0, "size=3m") == 0)
            at = where;
    }
    ~SmallDisk()
    {
        // A process of the run that is still closing its files keeps the mount busy for a
        // moment on a loaded machine: then it is detached, so the folder can go.
        if (!at.empty() && umount(at.c_str()) != 0)
            umount2(at.c_str(), MNT_DETACH);
    }
};

} // namespace

TEST_F(CaptureRun, NumbersOutOfRangeAreRefusedAtOnce)
{
    // Before any arithmetic on them: the grid once looped for good on --start 1e17.
    const struct {
        const char* args;
        const char* says;
    } cases[] = {
        {"--start 1e17 --end 1e30", "--start \"1e17\": expected a block number from 0 to 38"},
        {"--end 1e30", "--end \"1e30\": expected a block number"},
        {"--fps 99999999999999999999", "--fps \"99999999999999999999\": expected a whole number from 1 to 1000"},
        {"--size 99999999999x2", "--size \"99999999999x2\": expected a size from 64x64 to 8192x8192"},
        {"--jobs 1e9", "--jobs \"1e9\": expected a whole number from 1 to 64, or auto"},
        {"--part 0/3", "--part \"0/3\": expected I/N"},
        {"--part 4/3", "--part \"4/3\": expected I/N"},
        {"--ss 4", "--ss \"4\": expected a whole number from 1 to 3"},
        {"--size 4096x4096 --ss 3", "more than 8192 pixels a side"},
    };
    for (const auto& c : cases) {
        const RunResult r = capture(std::string(c.args) + " --out " + (dir / "out").string());
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << c.args << "\n" << r.output;
        EXPECT_EQ(r.output.substr(r.output.size() - 13), "; try --help\n") << c.args;
        EXPECT_FALSE(fs::exists(dir / "out")) << c.args;
    }
}

// How long a stopped capture may take to end in these tests. Idle it takes well under a
// second; the sanitizer build with every core busy has needed more than five.
constexpr double kStopBound = 20.0;

TEST_F(CaptureRun, StopSignalsAndAKilledWorkerLeaveOnlyWholeFrames)
{
    // Mid-capture, with four workers writing: each stop ends within seconds (a second is
    // the aim; the bound here leaves room for a loaded machine), removes the partial files
    // and says how many complete frames it kept.
    const struct {
        int signal;
        bool toAWorker;
        int code;
        const char* says;
    } cases[] = {
        {SIGINT, false, 130, "ombravel-capture: interrupted (Ctrl-C); kept "},
        {SIGTERM, false, 143, "ombravel-capture: stopped by SIGTERM; kept "},
        {SIGHUP, false, 129, "ombravel-capture: stopped: the terminal closed (SIGHUP); kept "},
        // A worker killed mid-piece is named with the frame it was at.
        {SIGKILL, true, 137, ") was killed (signal 9); kept "},
    };
    for (const auto& c : cases) {
        const fs::path out = dir / ("out" + std::to_string(c.signal));
        const Background b = startCapture(
            {"--start", "1", "--end", "3", "--size", "320x180", "--jobs", "4", "--out", out.string()}, dir / "log");
        ASSERT_TRUE(waitForFrames(out, 20)) << readBytes(b.log);
        const std::vector<pid_t> workers = childrenOf(b.pid);
        ASSERT_FALSE(workers.empty());
        kill(c.toAWorker ? workers[0] : b.pid, c.signal);
        const int code = finishCapture(b, kStopBound);
        const std::string output = readBytes(b.log);
        EXPECT_EQ(code, c.code) << output;
        const std::string line = lastLine(output);
        EXPECT_NE(line.find(c.says), std::string::npos) << output;
        if (c.toAWorker) {
            EXPECT_NE(line.find(" (at frame "), std::string::npos) << line;
        }
        const size_t frames = expectOnlyWholeFrames(out);
        EXPECT_NE(line.find("kept " + std::to_string(frames) + " complete frames of 886"), std::string::npos)
            << line << " (" << frames << " on disk)";
        // The workers are gone with it, and none of them spoke.
        for (pid_t w : workers)
            EXPECT_NE(kill(w, 0), 0) << "worker " << w << " still runs";
        EXPECT_EQ(output.find("lost the parent"), std::string::npos) << output;
    }
}

TEST_F(CaptureRun, AStoppedVideoCaptureLeavesNothingAndItsEncodersStaySilent)
{
    if (std::system("command -v ffmpeg >/dev/null") != 0)
        GTEST_SKIP() << "ffmpeg is not installed (scripts/setup installs it)";
    // While drawing, SIGINT and SIGHUP (a closed terminal): no partial video, no temporary
    // folder, and after the capture has ended not a word more from its ffmpeg children.
    for (int signal : {SIGINT, SIGHUP}) {
        const fs::path out = dir / ("v" + std::to_string(signal));
        fs::create_directories(out);
        const Background b = startCapture(
            {"--start", "1", "--end", "3", "--size", "320x180", "--jobs", "4", "--video", (out / "a.mp4").string()},
            dir / "log");
        // Wait for the pieces' encoders to be at work.
        bool encoding = false;
        for (int i = 0; i < 3000 && !encoding; ++i) {
            for (const auto& e : fs::recursive_directory_iterator(out))
                encoding = encoding || e.path().filename().string().rfind("piece-", 0) == 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(encoding) << readBytes(b.log);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(b.pid, signal);
        const int code = finishCapture(b, kStopBound);
        const std::string output = readBytes(b.log);
        EXPECT_EQ(code, 128 + signal) << output;
        EXPECT_NE(lastLine(output).find("; no video written"), std::string::npos) << output;
        EXPECT_TRUE(fs::is_empty(out)) << "left in " << out << ": " << fs::directory_iterator(out)->path();
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        EXPECT_EQ(readBytes(b.log), output) << "printed after the capture ended";
    }
}

TEST_F(CaptureRun, AVideoThatCannotBeWrittenIsRefusedBeforeDrawing)
{
    if (std::system("command -v ffmpeg >/dev/null") != 0)
        GTEST_SKIP() << "ffmpeg is not installed (scripts/setup installs it)";
    // The whole demo at full size: had it started drawing, it would take many minutes.
    fs::create_directories(dir / "folder");
    std::ofstream(dir / "file") << "x";
    const struct {
        std::string video;
        int code;
        const char* says;
    } cases[] = {
        {(dir / "missing" / "a.mp4").string(), 1, "cannot write the video into "},
        {(dir / "file" / "a.mp4").string(), 1, "cannot write the video into "},
        {(dir / "folder" / "a.xyz").string(), 2, "knows no video format for its extension"},
        {(dir / "folder" / "a").string(), 2, "knows no video format for its extension"},
    };
    for (const auto& c : cases) {
        const RunResult r = capture("--video " + c.video);
        EXPECT_EQ(r.code, c.code) << c.video << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("progress"), std::string::npos) << r.output;
        EXPECT_TRUE(fs::is_empty(dir / "folder")) << c.video;
    }
}

TEST_F(CaptureRun, AFullDiskSaysWhichFileAndLeavesNoPartialFile)
{
    SmallDisk disk(dir / "small");
    if (disk.at.empty())
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root or a user namespace); the full disk is untested";
    const struct {
        std::string args;
        const char* file;
    } cases[] = {
        {"--out " + (disk.at / "frames").string(), "/small/frames/frame-"},
        {"--video " + (disk.at / "a.mp4").string(), "/small/a.mp4"},
    };
    for (const auto& c : cases) {
        const RunResult r = capture("--start 1 --end 3 --size 640x360 --jobs 4 --quiet " + c.args);
        EXPECT_EQ(r.code, 1) << r.output;
        const std::string line = lastLine(r.output);
        EXPECT_NE(line.find("ombravel-capture: the disk is full: cannot write "), std::string::npos) << r.output;
        EXPECT_NE(line.find(c.file), std::string::npos) << line;
        EXPECT_NE(line.find(" free)"), std::string::npos) << line;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        expectOnlyWholeFrames(disk.at / "frames");
        for (const auto& e : fs::directory_iterator(disk.at))
            EXPECT_TRUE(e.path().filename() == "frames" || e.path().filename() == "tune.wav") << e.path();
        fs::remove_all(disk.at / "frames");
    }
    EXPECT_FALSE(fs::exists(disk.at / "a.mp4"));
}

TEST_F(CaptureRun, TheMemoryLineNamesAWorkersPeak)
{
    const RunResult r = capture("--size 1920x1080 --start 37 --end 37.01 --jobs 2 --out " + dir.string());
    ASSERT_EQ(r.code, 0) << r.output;
    const size_t at = r.output.find("memory: at most ");
    ASSERT_NE(at, std::string::npos) << r.output;
    const double mib = std::atof(r.output.c_str() + at + 16);
    // The program, the driver and a 1080p frame's buffers: a few hundred MiB.
    EXPECT_GT(mib, 150.0) << r.output;
    EXPECT_LT(mib, 4096.0) << r.output;
}

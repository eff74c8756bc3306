// Running the capture program from tests: as a user runs it (to the end, its output
// collected) or in the background (to be signalled), and reading what it wrote.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "demo/assets.h"
#include "engine/app/music/music.h"
#include "tools/capture/grid.h"

namespace fs = std::filesystem;

struct RunResult {
    int code;
    std::string output; // standard output and standard error together
};

// Runs the program with the given arguments in dir (the repository root by default),
// with an environment prefix such as "PATH=/nowhere".
inline RunResult capture(const std::string& args, const std::string& dir = "", const std::string& env = "")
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

inline std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> framesIn(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".png")
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string frameName(int64_t k)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(k));
    return name;
}

inline uint32_t bigEndian(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint8_t(b[at + 3]);
}

inline uint32_t littleEndian(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

// RGB rows of a PNG, top row first; empty when it cannot be read.
inline std::vector<std::vector<uint8_t>> pngRows(const fs::path& path)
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

inline bool allBlack(const std::vector<uint8_t>& row)
{
    return std::all_of(row.begin(), row.end(), [](uint8_t v) { return v == 0; });
}
// A capture started in the background, its standard output and error into log.
struct Background {
    pid_t pid = -1;
    fs::path log;
};

inline Background startCapture(const std::vector<std::string>& args, const fs::path& log)
{
    Background b;
    b.log = log;
    std::vector<std::string> argv = {fs::absolute(CAPTURE_PROGRAM).string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    b.pid = fork();
    if (b.pid == 0) {
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    return b;
}

// Waits at most the given seconds for the process; its exit code, or -1 when it was still
// running (it is killed then).
inline int finishCapture(const Background& b, double seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
        if (waitpid(b.pid, &status, WNOHANG) == b.pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(b.pid, SIGKILL);
    waitpid(b.pid, &status, 0);
    return -1;
}

// Waits until the folder holds at least count frames (or gives up after a minute).
inline bool waitForFrames(const fs::path& dir, size_t count)
{
    for (int i = 0; i < 6000; ++i) {
        std::error_code e;
        if (fs::is_directory(dir, e) && framesIn(dir).size() >= count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Every file of the folder whose name says it is a frame is a whole PNG (it ends with the
// end chunk), and no partial file is left; the number of frames.
inline size_t expectOnlyWholeFrames(const fs::path& dir)
{
    size_t frames = 0;
    std::error_code e;
    if (!fs::is_directory(dir, e))
        return 0;
    static const std::string end("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".part"), std::string::npos) << "left behind: " << entry.path();
        if (entry.path().extension() == ".png") {
            const std::string bytes = readBytes(entry.path());
            EXPECT_TRUE(bytes.size() > 12 && bytes.compare(bytes.size() - 12, 12, end) == 0)
                << entry.path() << " is not whole (" << bytes.size() << " bytes)";
            ++frames;
        }
    }
    return frames;
}

// A scratch folder for each test, and the tempo the grid needs.
class CaptureRun : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        tempoBpm = kDemoTempo;
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        dir = fs::temp_directory_path() / ("capture-test-" + std::to_string(getpid()) + "-" + test);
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

// The music clock: conversions, error texts, band sums, starting the tune (good, missing
// and broken files), the end of the tune, seeking, freezing, and the offline clock.
#include "engine/app/music/music.h"

#include "engine/base/fatal.h"
#include "engine/base/globals.h"
#include "platform/sound/sound.h"
#include "tests/platform/sound_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// 3 s: the tone on bin 40 (band 1) for the first half, then bin 100 (band 2).
const std::string& tunePath()
{
    static const std::string path = [] {
        std::vector<float> samples = sineSamples(binCentreHz(40), 1.5, 0.8f);
        const std::vector<float> high = sineSamples(binCentreHz(100), 1.5, 0.8f);
        samples.insert(samples.end(), high.begin(), high.end());
        return writeTempFile(encodeOgg(samples, 2), "tune.ogg");
    }();
    return path;
}

struct MusicTest : ::testing::Test {
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        quitCounter = 0;
        frozenTime = 0.0f;
    }
    void TearDown() override
    {
        frozenTime = 0.0f;
        plixMusicClose();
        unsetenv("FUCK_PLIX");
    }
};

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// How far the clock may run ahead of the wall clock it is read against: one device buffer
// and the rounding of the readings. (Behind it, it may fall any distance on a loaded
// machine, where the audio thread wakes late; those checks go by what the device played.)
constexpr int kRealTimeSlackMs = 40;

float blocksFor(int ms)
{
    return msToBlocks(ms);
}

// Milliseconds of a demo time at 130 beats per minute, worked out apart from the clock's
// own conversion so a wrong tempo shows.
int msAt130(float blocks)
{
    return int(std::lround(double(blocks) * 16.0 * 60000.0 / 130.0));
}

// The music clock read between two probes of what the device has taken: it must lie in
// the last buffer the device took.
::testing::AssertionResult clockFollowsTheDevice()
{
    const SoundClockProbe before = soundGetClockProbe();
    const float now = plixMusicTime();
    const SoundClockProbe after = soundGetClockProbe();
    return heardInTheLastBuffer(msAt130(now), before, after, soundGetBufferFrames());
}

// The shortest of a few calls: one call alone may be preempted on a loaded machine.
std::chrono::nanoseconds quickestOf(int calls, float (*call)())
{
    auto quickest = std::chrono::nanoseconds::max();
    for (int i = 0; i < calls; ++i) {
        const auto before = Clock::now();
        call();
        quickest = std::min<std::chrono::nanoseconds>(quickest, Clock::now() - before);
    }
    return quickest;
}

// The text as a death test's regular expression that matches it literally.
std::string literal(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (std::strchr("()[]{}.*+?^$|\\", c))
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace

TEST(MusicClock, ConversionsAt130Bpm)
{
    tempoBpm = 130.0f;
    struct Case {
        float blocks;
        int ms;
    };
    // blocks -> ms truncates toward zero.
    for (const Case c : {Case{1.0f, 7384}, Case{0.0f, 0}, Case{-1.0f, -7384}, Case{38.0f, 280615},
                         Case{0.00390625f, 28}, Case{1e30f, INT_MAX}}) {
        EXPECT_EQ(blocksToMs(c.blocks), c.ms) << c.blocks;
    }
    EXPECT_EQ(msToBlocks(7384), 0.99991667f);
    EXPECT_EQ(msToBlocks(0), 0.0f);
    EXPECT_EQ(msToBlocks(280615), float(280615 / 60000.0 * 130.0 * 0.0625));
    tempoBpm = 60.0f;
    EXPECT_EQ(blocksToMs(1.0f), 16000);
    EXPECT_EQ(msToBlocks(16000), 1.0f);
}

TEST(MusicErrors, TableTexts)
{
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {0, "No errors"},
        {1, "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first."},
        {2, "This command failed because FSOUND_Init was not called"},
        {3, "Error initializing output device."},
        {4, "The output device is already in use and cannot be reused."},
        {5, "Playing the sound failed."},
        {6, "Soundcard does not support the features needed for this soundsystem (16bit stereo output)"},
        {7, "Error setting cooperative level for hardware."},
        {8, "Error creating hardware sound buffer."},
        {9, "File not found"},
        {10, "Unknown file format"},
        {11, "Error loading file"},
        {12, "Not enough memory "},
        {13, "The version number of this file format is not supported"},
        {14, "An invalid parameter was passed to this function"},
        {15, "Tried to use an EAX command on a non EAX enabled channel or output."},
        {16, "Failed to allocate a new channel"},
        {17, "Recording not supported on this device"},
        {18, "Required Mediaplayer codec is not installed"},
        {19, "Unknown error"},
        {-1, "Unknown error"},
        {1000, "Unknown error"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(plixSoundErrorString(c.code), c.text) << c.code;
}

TEST(MusicBands, SumsOfAKnownSpectrum)
{
    // Each bin i holds i + 1, so each band is a sum of consecutive integers.
    float spectrum[kSpectrumBins];
    for (int i = 0; i < kSpectrumBins; ++i)
        spectrum[i] = float(i + 1);
    plixMusicAnalyseSpectrum(spectrum);
    EXPECT_EQ(bandEnergy[0], 136.0f);    // 1..16
    EXPECT_EQ(bandEnergy[1], 1944.0f);   // 17..64
    EXPECT_EQ(bandEnergy[2], 6176.0f);   // 65..128
    EXPECT_EQ(bandEnergy[3], 123072.0f); // 129..512

    // Band edges: a single bin lands in exactly one entry.
    struct Edge {
        int bin, band;
    };
    for (const Edge e :
         {Edge{0, 0}, Edge{15, 0}, Edge{16, 1}, Edge{63, 1}, Edge{64, 2}, Edge{127, 2}, Edge{128, 3}, Edge{511, 3}}) {
        std::fill(spectrum, spectrum + kSpectrumBins, 0.0f);
        spectrum[e.bin] = 0.5f;
        plixMusicAnalyseSpectrum(spectrum);
        for (int band = 0; band < 4; ++band)
            EXPECT_EQ(bandEnergy[band], band == e.band ? 0.5f : 0.0f) << "bin " << e.bin << " band " << band;
    }

    // Single-precision running sums in ascending order: 1 + 2^-24 + ... stays 1.
    std::fill(spectrum, spectrum + kSpectrumBins, 0.0f);
    spectrum[0] = 1.0f;
    for (int i = 1; i < 16; ++i)
        spectrum[i] = 1.0f / 33554432.0f; // below half an ulp of 1
    plixMusicAnalyseSpectrum(spectrum);
    EXPECT_EQ(bandEnergy[0], 1.0f);

    std::fill(spectrum, spectrum + kSpectrumBins, 0.0f);
    plixMusicAnalyseSpectrum(spectrum);
    for (float e : bandEnergy)
        EXPECT_EQ(e, 0.0f);
}

TEST_F(MusicTest, StartPlaysTheTuneAsTheClock)
{
    const std::string& path = tunePath();
    plixMusicStart(path.c_str(), 130.0f, 0);
    const auto started = Clock::now();
    ASSERT_NE(musicStream, nullptr);
    EXPECT_EQ(musicChannel, 0);
    EXPECT_EQ(tempoBpm, 130.0f);
    // The clock is what the device has played, in blocks at 130 bpm, and never ahead of
    // the wall clock.
    ASSERT_TRUE(waitUntilPlayed(300)) << "the device played nothing";
    EXPECT_TRUE(clockFollowsTheDevice());
    const float now = plixMusicTime();
    const int elapsed = int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());
    EXPECT_GT(now, 0.0f);
    EXPECT_LE(now, blocksFor(elapsed + kRealTimeSlackMs));
    // What is heard is the bin-40 tone: band 1 carries it, band 2 does not.
    plixMusicAnalyse();
    EXPECT_GT(bandEnergy[1], 1.0f);
    EXPECT_LT(bandEnergy[2], 0.05f);
    // A second start keeps the one playback channel.
    plixMusicStart(tunePath().c_str(), 130.0f, 0);
    EXPECT_EQ(musicChannel, 0);
}

TEST_F(MusicTest, EndOfTheTuneAsksToQuitOnceUnlessLooping)
{
    for (int loop : {0, 1}) {
        SCOPED_TRACE(loop);
        quitCounter = 0;
        plixMusicStart(tunePath().c_str(), 130.0f, loop);
        plixMusicSeek(blocksFor(2700));
        ASSERT_TRUE(waitUntilPlayed(600)) << "the device stopped playing"; // the last 300 ms and as much again
        EXPECT_EQ(quitCounter.load(), loop ? 0 : 1);
        if (loop) {
            // Wrapped to 0 and playing on (how far on depends on how late this thread woke).
            EXPECT_LT(plixMusicTime(), blocksFor(2700));
        } else {
            EXPECT_EQ(plixMusicTime(), msToBlocks(3000));
        }
        plixMusicClose();
    }
}

TEST_F(MusicTest, SeeksLandWhereAsked)
{
    plixMusicStart(tunePath().c_str(), 130.0f, 0);
    struct Case {
        float target;
        float expected;
    };
    // PageUp in block 0 asks for block -1, which plays from the start.
    for (const Case c :
         {Case{0.25f, msToBlocks(blocksToMs(0.25f))}, Case{-1.0f, 0.0f}, Case{0.1f, msToBlocks(blocksToMs(0.1f))}}) {
        const auto asked = Clock::now();
        plixMusicSeek(c.target);
        const float landed = plixMusicTime();
        const int took = int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count());
        // Exact unless a buffer starts between the two calls; then no further on than the
        // time those calls took.
        EXPECT_GE(landed, c.expected - blocksFor(2)) << c.target;
        EXPECT_LE(landed, c.expected + blocksFor(took + 2)) << c.target;
    }
    // It plays on from there as the device plays.
    const auto seeked = Clock::now();
    ASSERT_TRUE(waitUntilPlayed(200));
    EXPECT_TRUE(clockFollowsTheDevice());
    const int elapsed = int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - seeked).count());
    EXPECT_GT(plixMusicTime(), msToBlocks(blocksToMs(0.1f)));
    EXPECT_LE(plixMusicTime(), msToBlocks(blocksToMs(0.1f) + elapsed + kRealTimeSlackMs));
}

TEST_F(MusicTest, FreezeHoldsTheTimeBitForBitAndReplaysTheMoment)
{
    plixMusicStart(tunePath().c_str(), 130.0f, 0);
    frozenTime = 0.3f; // 2215 ms into the tune: the bin-100 tone
    for (int frame = 0; frame < 3; ++frame) {
        const auto before = Clock::now();
        const float time = plixMusicTime();
        EXPECT_GE(Clock::now() - before, 100ms);
        EXPECT_TRUE(sameBits(time, frozenTime));
        EXPECT_NEAR(soundStreamGetTime(musicStream), blocksToMs(0.3f), 1);
    }
    const auto lastFrozen = Clock::now();
    // The moment keeps sounding: its band energies do not go silent.
    ASSERT_TRUE(waitUntilPlayed(60));
    plixMusicAnalyse();
    EXPECT_GT(bandEnergy[2], 1.0f);
    // Unfrozen, time runs on from the frozen moment: no further than the wall clock went.
    frozenTime = 0.0f;
    ASSERT_TRUE(waitUntilPlayed(100));
    const float running = plixMusicTime();
    const int since = int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastFrozen).count());
    EXPECT_GT(running, 0.3f);
    EXPECT_LT(running, 0.3f + blocksFor(since + kRealTimeSlackMs));
}

TEST_F(MusicTest, FreezeAtZeroIsNoFreeze)
{
    plixMusicStart(tunePath().c_str(), 130.0f, 0);
    ASSERT_TRUE(waitUntilPlayed(100));
    frozenTime = 0.0f; // what Pause stores at demo time 0: the timeline runs on
    EXPECT_LT(quickestOf(5, plixMusicTime), 50ms) << "no frozen wait";
    const float first = plixMusicTime();
    ASSERT_TRUE(waitUntilPlayed(100));
    EXPECT_GT(plixMusicTime(), first);
}

TEST_F(MusicTest, MissingOrBrokenTunesAreFatalWithTheirText)
{
    const std::string dir = testing::TempDir() + "music_missing_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    EXPECT_EXIT(
        {
            if (chdir(dir.c_str()) != 0)
                std::exit(2);
            plixMusicStart("data/vika3.ogg", 130.0f, 0);
        },
        ::testing::ExitedWithCode(1), "VOXA: Ombravel: error: error opening file: data/vika3.ogg");

    const std::vector<float> samples = sineSamples(440.0, 0.5, 0.5f);
    const Bytes good = encodeOgg(samples, 2);
    struct Case {
        const char* what;
        Bytes bytes;
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"text", Bytes{'n', 'o', 't', ' ', 'o', 'g', 'g'}, "Unknown file format", "not an Ogg stream"},
        {"empty", Bytes{}, "Unknown file format", "the file is empty"},
        {"truncated", Bytes(good.begin(), good.begin() + long(good.size() * 2 / 3)), "Error loading file",
         "the stream is cut short (no end-of-stream page)"},
        {"headers only", Bytes(good.begin(), good.begin() + 200), "Error loading file",
         "the Vorbis headers are damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = writeTempFile(c.bytes, "broken.ogg");
        // The table's words, then the file and the reason.
        const std::string text = std::string(c.text) + ": " + path + ": " + c.reason;
        EXPECT_EXIT(plixMusicStart(path.c_str(), 130.0f, 0), ::testing::ExitedWithCode(1),
                    "VOXA: Ombravel: error: " + literal(text));
        // With the developer variable the start returns, and the demo runs on a silent
        // clock in real time, so it can still be watched.
        setenv("FUCK_PLIX", "1", 1);
        testing::internal::CaptureStderr();
        plixMusicStart(path.c_str(), 130.0f, 0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lastMessage.text, text);
        EXPECT_NE(said.find("sound: no tune to play; the clock runs in real time, silently\n"), std::string::npos)
            << said;
        ASSERT_NE(musicStream, nullptr);
        // It runs, and not ahead of the wall clock (its pace is the sound suite's check).
        const auto started = Clock::now();
        ASSERT_TRUE(waitUntilPlayed(200));
        const float running = plixMusicTime();
        const int elapsed = int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());
        EXPECT_GT(running, 0.0f);
        EXPECT_LE(running, blocksFor(elapsed + kRealTimeSlackMs));
        plixMusicSeek(1.0f);
        EXPECT_NEAR(plixMusicTime(), 1.0f, blocksFor(40));
        plixMusicAnalyse();
        for (float e : bandEnergy)
            EXPECT_EQ(e, 0.0f);
        EXPECT_EQ(quitCounter.load(), 0);
        unsetenv("FUCK_PLIX");
        plixMusicClose();
    }
    // A missing tune with the developer variable: the same silent clock.
    setenv("FUCK_PLIX", "1", 1);
    testing::internal::CaptureStderr();
    plixMusicStart((dir + "/none.ogg").c_str(), 130.0f, 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(lastMessage.text, "error opening file: " + dir + "/none.ogg");
    ASSERT_NE(musicStream, nullptr);
    // It runs (how closely it keeps time is checked above, on the broken tune).
    ASSERT_TRUE(waitUntilPlayed(200));
    EXPECT_GT(plixMusicTime(), 0.0f);
    plixMusicClose();
    // A directory opens but cannot be read as a file.
    setenv("FUCK_PLIX", "1", 1);
    EXPECT_EQ(plixLoadFile(dir.c_str()), nullptr);
    EXPECT_EQ(lastMessage.text, "error opening file: " + dir);
}

TEST_F(MusicTest, SoundInitFailureClosesTheLibraryAndShowsTheTableText)
{
    // A library already running at another rate refuses the music's init.
    ASSERT_TRUE(soundInit(22050, SoundOutput::Offline));
    setenv("FUCK_PLIX", "1", 1);
    plixMusicInit(130.0f);
    EXPECT_STREQ(lastMessage.text, "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first.");
    EXPECT_TRUE(lastMessage.fatal);
    // Closed, so the next init succeeds.
    const int shown = lastMessage.count;
    plixMusicStart(tunePath().c_str(), 130.0f, 0);
    EXPECT_EQ(lastMessage.count, shown);
    EXPECT_NE(musicStream, nullptr);
}

TEST_F(MusicTest, FileReadersReturnTheWholeFile)
{
    const Bytes bytes = {1, 2, 3, 0, 255};
    const std::string path = writeTempFile(bytes, "five.bin");
    EXPECT_EQ(plixFileSize(path.c_str()), 5);
    unsigned char* data = plixLoadFile(path.c_str());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::memcmp(data, bytes.data(), bytes.size()), 0);
    std::free(data);
    FILE* file = plixOpenFile(path.c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fgetc(file), 1);
    std::fclose(file);
    const std::string empty = writeTempFile({}, "empty.bin");
    EXPECT_EQ(plixFileSize(empty.c_str()), 0);
    std::free(plixLoadFile(empty.c_str()));
}

TEST_F(MusicTest, OfflineClockRunsOnTheVirtualTime)
{
    plixMusicStartOffline(tunePath().c_str(), 130.0f, 0);
    ASSERT_NE(musicStream, nullptr);
    EXPECT_EQ(soundGetOutput(), SoundOutput::Offline);
    EXPECT_EQ(plixMusicTime(), 0.0f);
    plixMusicSetOfflineTime(2000);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(plixMusicTime(), msToBlocks(2000)) << "the virtual clock does not move by itself";
    plixMusicAnalyse();
    const std::array<float, 4> at2000 = {bandEnergy[0], bandEnergy[1], bandEnergy[2], bandEnergy[3]};
    EXPECT_GT(at2000[2], 1.0f);
    plixMusicSetOfflineTime(700);
    plixMusicAnalyse();
    EXPECT_GT(bandEnergy[1], 1.0f);
    EXPECT_LT(bandEnergy[2], 0.05f);
    plixMusicSetOfflineTime(2000);
    plixMusicAnalyse();
    for (int band = 0; band < 4; ++band)
        EXPECT_TRUE(sameBits(bandEnergy[band], at2000[size_t(band)])) << band;
    // Past the end the end callback asks to quit, once.
    plixMusicSetOfflineTime(1000000);
    EXPECT_EQ(quitCounter.load(), 1);
    EXPECT_EQ(plixMusicTime(), msToBlocks(3000));
    // Frozen offline: no sleep, the stream held at the frozen moment.
    frozenTime = 0.125f;
    EXPECT_TRUE(sameBits(plixMusicTime(), 0.125f));
    EXPECT_LT(quickestOf(5, plixMusicTime), 50ms) << "no frozen wait offline";
    EXPECT_EQ(soundStreamGetTime(musicStream), blocksToMs(0.125f));
}

TEST_F(MusicTest, DamagedPageInTheTunePlaysPastTheHole)
{
    // The generated tune with 4 KiB of garbage 2 % into the file, about 6 s into the music.
    FILE* file = std::fopen("data/vika3.ogg", "rb");
    if (!file)
        GTEST_SKIP() << "data/vika3.ogg is made by the build's data target";
    Bytes tune;
    for (int c; (c = std::fgetc(file)) != EOF;)
        tune.push_back((unsigned char)c);
    std::fclose(file);
    uint32_t state = 7;
    for (size_t i = tune.size() / 50; i < tune.size() / 50 + 4096; ++i) {
        state = state * 1664525u + 1013904223u;
        tune[i] = (unsigned char)(state >> 24);
    }
    const std::string path = writeTempFile(tune, "damaged.ogg");
    testing::internal::CaptureStderr();
    plixMusicStartOffline(path.c_str(), 130.0f, 0);
    ASSERT_NE(musicStream, nullptr);
    // On past the hole: the music sounds at 10 s and at the drive, the clock holds its
    // figures, and nothing asks the demo to quit.
    for (const int ms : {5000, 10000, 180000}) {
        plixMusicSetOfflineTime(ms);
        EXPECT_EQ(plixMusicTime(), msToBlocks(ms));
        plixMusicAnalyse();
        EXPECT_GT(bandEnergy[0] + bandEnergy[1] + bandEnergy[2], 0.5f) << ms;
    }
    EXPECT_EQ(quitCounter.load(), 0);
    // Reading the whole stream through, as the device would: one warning line for the hole.
    std::vector<float> stereo(2 * 65536);
    int64_t total = 0;
    for (int got; (got = soundStreamReadFrames(musicStream, total, stereo.data(), 65536)) > 0;)
        total += got;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(total, soundStreamGetLengthFrames(musicStream));
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.rfind("sound: the tune is damaged at ", 0), 0u) << said;
}

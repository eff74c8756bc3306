// The sound library: the spectrum's scale and bins, opening good and bad streams, the
// offline position and its spectrum, and the device clock, end callback and fallback with
// SDL's dummy driver.
#include "platform/sound/sound.h"
#include "platform/sound/sound_internal.h"
#include "tests/platform/sound_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace
{

using namespace std::chrono_literals;

struct SoundTest : ::testing::Test {
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 0); }
    void TearDown() override { soundClose(); }
};

std::atomic<int> ends{0};
int countEnd(SoundStream*, void* data, int, void*)
{
    if (!data)
        ends.fetch_add(1);
    return 1;
}

// A tone two bins wide would blur the bin check; this one sits exactly on bin 40.
const Bytes& toneTune()
{
    static const Bytes tune = encodeOgg(sineSamples(binCentreHz(40), 3.0, 1.0f), 2);
    return tune;
}

void waitFor(std::chrono::milliseconds time)
{
    std::this_thread::sleep_for(time);
}

} // namespace

TEST(Spectrum, BinCentredSineReadsItsAmplitudeTimesTheGainInItsBin)
{
    ASSERT_TRUE(spectrumInit());
    struct Case {
        int bin;
        float amplitude;
    };
    for (const Case c : {Case{3, 1.0f}, Case{40, 1.0f}, Case{300, 1.0f}, Case{511, 1.0f}, Case{100, 0.25f}}) {
        std::vector<float> mono(kSpectrumSize);
        for (int i = 0; i < kSpectrumSize; ++i)
            mono[size_t(i)] = c.amplitude * float(std::sin(2.0 * M_PI * c.bin * i / kSpectrumSize));
        float bins[kSpectrumBins];
        spectrumCompute(mono.data(), bins);
        SCOPED_TRACE(c.bin);
        const float level = c.amplitude * kSpectrumGain;
        EXPECT_NEAR(bins[c.bin], level, 1e-3 * kSpectrumGain);
        // The Hann window spreads a centred tone into exactly the two neighbours, at half.
        EXPECT_NEAR(bins[c.bin - 1], level / 2, 1e-3 * kSpectrumGain);
        if (c.bin + 1 < kSpectrumBins) {
            EXPECT_NEAR(bins[c.bin + 1], level / 2, 1e-3 * kSpectrumGain);
        }
        for (int k = 0; k < kSpectrumBins; ++k) {
            if (std::abs(k - c.bin) > 1) {
                EXPECT_LT(bins[k], 1e-3 * kSpectrumGain) << "bin " << k;
            }
        }
    }
    spectrumClose();
}

TEST(Spectrum, BinsAreNotClampedAndSumToTheBandLevels)
{
    ASSERT_TRUE(spectrumInit());
    // A full-scale DC level has twice a sine's coefficient in bin 0, and the window puts half
    // of that in bin 1: nothing caps them at the gain.
    std::vector<float> mono(kSpectrumSize, 1.0f);
    float bins[kSpectrumBins];
    spectrumCompute(mono.data(), bins);
    EXPECT_NEAR(bins[0], 2.0f * kSpectrumGain, 1e-3 * kSpectrumGain);
    EXPECT_NEAR(bins[1], kSpectrumGain, 1e-3 * kSpectrumGain);
    // A tone between two bins still sums, over the band, to about twice its scaled amplitude
    // (the window's main lobe): the band sums the readers see have a known scale.
    for (int i = 0; i < kSpectrumSize; ++i)
        mono[size_t(i)] = 0.5f * float(std::sin(2.0 * M_PI * 40.5 * i / kSpectrumSize));
    spectrumCompute(mono.data(), bins);
    float band = 0.0f;
    for (int k = 16; k < 64; ++k)
        band += bins[k];
    EXPECT_NEAR(band, 2.0f * 0.5f * kSpectrumGain, 0.25f * kSpectrumGain);
    spectrumClose();
}

TEST_F(SoundTest, OpenRejectsWhatIsNotACompleteVorbisStream)
{
    ASSERT_TRUE(soundInit(44100, SoundOutput::Offline));
    const Bytes& good = toneTune();
    Bytes corruptHeader = good;
    // Inside the identification header's packet: the page checksum no longer matches.
    for (size_t i = 40; i < 60; ++i)
        corruptHeader[i] ^= 0x5a;
    Bytes noEndPage = good;
    // Dropping the final page leaves a stream whose last page lacks the end flag.
    size_t lastPage = good.size() - 4;
    while (std::memcmp(&good[lastPage], "OggS", 4) != 0)
        --lastPage;
    noEndPage.resize(lastPage);
    const Bytes text = {'h', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd'};
    Bytes riff = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    riff.resize(4096, 0);

    struct Case {
        const char* what;
        Bytes bytes;
        SoundError error;
    };
    const Case cases[] = {
        {"empty", {}, SoundError::FileFormat},
        {"text", text, SoundError::FileFormat},
        {"wav", riff, SoundError::FileFormat},
        {"capture pattern only", {'O', 'g', 'g', 'S'}, SoundError::FileFormat},
        {"first page only", Bytes(good.begin(), good.begin() + 58), SoundError::FileLoad},
        {"cut in half", Bytes(good.begin(), good.begin() + long(good.size() / 2)), SoundError::FileLoad},
        {"cut one byte short", Bytes(good.begin(), good.end() - 1), SoundError::FileLoad},
        {"last page dropped", noEndPage, SoundError::FileLoad},
        {"corrupt header", corruptHeader, SoundError::FileLoad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(soundStreamOpen(c.bytes.data(), c.bytes.size(), false), nullptr);
        EXPECT_EQ(soundGetError(), c.error);
    }
    // Bytes after a complete stream are ignored.
    Bytes trailing = good;
    trailing.insert(trailing.end(), 100, 0x55);
    SoundStream* stream = soundStreamOpen(trailing.data(), trailing.size(), false);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(soundStreamGetLengthMs(stream), 3000);
}

TEST_F(SoundTest, CallsBeforeInitFailWithoutHarm)
{
    const Bytes& tune = toneTune();
    EXPECT_EQ(soundStreamOpen(tune.data(), tune.size(), false), nullptr);
    EXPECT_EQ(soundGetError(), SoundError::NotInitialised);
    EXPECT_EQ(soundStreamGetTime(nullptr), 0);
    EXPECT_EQ(soundGetSpectrum()[0], 0.0f);
    EXPECT_FALSE(soundInit(100, SoundOutput::Offline));
    EXPECT_EQ(soundGetError(), SoundError::InvalidParam);
    ASSERT_TRUE(soundInit(44100, SoundOutput::Offline));
    EXPECT_TRUE(soundInit(44100, SoundOutput::Offline));
    EXPECT_FALSE(soundInit(22050, SoundOutput::Offline));
    EXPECT_EQ(soundGetError(), SoundError::AlreadyInitialised);
}

TEST_F(SoundTest, OfflinePositionSeeksWrapsAndEnds)
{
    ASSERT_TRUE(soundInit(44100, SoundOutput::Offline));
    const Bytes& tune = toneTune();
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looping" : "once");
        SoundStream* stream = soundStreamOpen(tune.data(), tune.size(), loop);
        ASSERT_NE(stream, nullptr);
        ends = 0;
        soundStreamSetEndCallback(stream, countEnd, nullptr);
        ASSERT_EQ(soundStreamPlay(stream, false), 0);
        struct Case {
            int seek, expected;
        };
        const Case cases[] = {
            {1234, 1234}, {-7384, 0}, {2999, 2999}, {3500, loop ? 500 : 3000}, {9001, loop ? 1 : 3000}};
        for (const Case c : cases) {
            soundStreamSetTime(stream, c.seek);
            EXPECT_EQ(soundStreamGetTime(stream), c.expected) << "seek " << c.seek;
        }
        // Two seeks past the end of a non-looping stream: two ends, each reported once.
        EXPECT_EQ(ends.load(), loop ? 0 : 2);
        soundStreamClose(stream);
    }
}

TEST_F(SoundTest, OfflineSpectrumFollowsThePositionAndRepeatsExactly)
{
    ASSERT_TRUE(soundInit(44100, SoundOutput::Offline));
    // One second of silence, then the tone on bin 40 at half scale.
    std::vector<float> samples(44100 * 2, 0.0f);
    const std::vector<float> tone = sineSamples(binCentreHz(40), 2.0, 0.5f);
    samples.insert(samples.end(), tone.begin(), tone.end());
    const Bytes tune = encodeOgg(samples, 2);
    SoundStream* stream = soundStreamOpen(tune.data(), tune.size(), false);
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(soundStreamPlay(stream, false), 0);

    soundStreamSetTime(stream, 900);
    EXPECT_LT(soundGetSpectrum()[40], 0.01f * kSpectrumGain);
    soundStreamSetTime(stream, 2000);
    std::vector<float> first(soundGetSpectrum(), soundGetSpectrum() + kSpectrumBins);
    EXPECT_NEAR(first[40], 0.5f * kSpectrumGain, 0.02f * kSpectrumGain);
    EXPECT_LT(first[200], 0.01f * kSpectrumGain);
    // Elsewhere and back: bit-identical.
    soundStreamSetTime(stream, 0);
    soundGetSpectrum();
    soundStreamSetTime(stream, 2000);
    const float* again = soundGetSpectrum();
    EXPECT_EQ(std::memcmp(first.data(), again, sizeof(float) * kSpectrumBins), 0);
}

TEST_F(SoundTest, OfflineReadsDecodedFramesWithinFullScale)
{
    ASSERT_TRUE(soundInit(44100, SoundOutput::Offline));
    const Bytes& tune = toneTune();
    SoundStream* stream = soundStreamOpen(tune.data(), tune.size(), false);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(soundStreamGetLengthFrames(stream), 3 * 44100);
    std::vector<float> stereo(2 * 4096);
    int64_t total = 0;
    for (int got; (got = soundStreamReadFrames(stream, total, stereo.data(), 4096)) > 0; total += got)
        for (int i = 0; i < 2 * got; ++i)
            ASSERT_LE(std::abs(stereo[size_t(i)]), 1.0f);
    EXPECT_EQ(total, 3 * 44100);
}

TEST_F(SoundTest, DeviceClockFollowsWhatIsPlayedAndSeeks)
{
    ASSERT_TRUE(soundInit(44100, SoundOutput::Device));
    ASSERT_EQ(soundGetOutput(), SoundOutput::Device);
    const Bytes& tune = toneTune();
    SoundStream* stream = soundStreamOpen(tune.data(), tune.size(), false);
    ASSERT_NE(stream, nullptr);
    const int channel = soundStreamPlay(stream, true);
    ASSERT_EQ(channel, 0);
    waitFor(100ms);
    EXPECT_EQ(soundStreamGetTime(stream), 0) << "paused";
    // The position is what the device has played, and never ahead of the wall clock by more
    // than a buffer period. (Behind it, SDL's dummy device falls as far as its thread wakes
    // late on a loaded machine.)
    const int slack = 1000 * soundGetBufferFrames() / 44100 + 10;
    auto heard = [&] {
        const SoundClockProbe before = soundGetClockProbe();
        const int ms = soundStreamGetTime(stream);
        return heardInTheLastBuffer(ms, before, soundGetClockProbe(), soundGetBufferFrames());
    };

    soundStreamSetTime(stream, 1500);
    EXPECT_EQ(soundStreamGetTime(stream), 1500) << "a seek shows at once";
    const auto started = std::chrono::steady_clock::now();
    soundSetPaused(channel, false);
    ASSERT_TRUE(waitUntilPlayed(400));
    EXPECT_TRUE(heard());
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    EXPECT_GT(soundStreamGetTime(stream), 1500);
    EXPECT_LE(soundStreamGetTime(stream), 1500 + elapsed + slack);

    soundStreamSetTime(stream, -500);
    EXPECT_EQ(soundStreamGetTime(stream), 0) << "a negative seek plays from 0";
    const auto restarted = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitUntilPlayed(100));
    EXPECT_TRUE(heard());
    const auto sinceRestart =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - restarted).count();
    EXPECT_GT(soundStreamGetTime(stream), 0);
    EXPECT_LT(soundStreamGetTime(stream), sinceRestart + slack);
    // Pausing holds the position that was heard.
    soundSetPaused(channel, true);
    const int held = soundStreamGetTime(stream);
    waitFor(100ms);
    EXPECT_EQ(soundStreamGetTime(stream), held);
    // The spectrum of what is heard: the tone on bin 40 (Vorbis is lossy, so roughly).
    soundSetPaused(channel, false);
    ASSERT_TRUE(waitUntilPlayed(100));
    EXPECT_NEAR(soundGetSpectrum()[40], kSpectrumGain, 0.05f * kSpectrumGain);
}

TEST_F(SoundTest, DeviceEndCallbackOncePerEndAndLoopWraps)
{
    ASSERT_TRUE(soundInit(44100, SoundOutput::Device));
    const Bytes tune = encodeOgg(sineSamples(440.0, 0.3, 0.5f), 2);
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looping" : "once");
        SoundStream* stream = soundStreamOpen(tune.data(), tune.size(), loop);
        ASSERT_NE(stream, nullptr);
        ends = 0;
        soundStreamSetEndCallback(stream, countEnd, nullptr);
        ASSERT_EQ(soundStreamPlay(stream, false), 0);
        int previous = 0;
        bool wrapped = false;
        // 0.7 s played, however long the device takes: two passes of the tune.
        const uint64_t from = soundGetClockProbe().outputFrames;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (soundGetClockProbe().outputFrames - from < 44100 * 7 / 10) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the device stopped playing";
            waitFor(10ms);
            const int now = soundStreamGetTime(stream);
            EXPECT_LE(now, 300);
            wrapped = wrapped || now < previous;
            previous = now;
        }
        EXPECT_EQ(ends.load(), loop ? 0 : 1);
        EXPECT_EQ(wrapped, loop);
        if (!loop) {
            EXPECT_EQ(soundStreamGetTime(stream), 300);
            // Seeking back lets it end again, and a seek past the end ends it at once.
            soundStreamSetTime(stream, 200);
            ASSERT_TRUE(waitUntilPlayed(250));
            soundStreamSetTime(stream, 5000);
            ASSERT_TRUE(waitUntilPlayed(100));
            EXPECT_EQ(ends.load(), 3);
        }
        soundStreamClose(stream);
    }
}

namespace
{

// The noise tune with random garbage written over bytes at a fraction of the file.
const Bytes& noiseTune()
{
    // Noise does not compress: 3 s make some thirty pages, so damage leaves pages after it.
    static const Bytes tune = [] {
        std::vector<float> samples(2 * 3 * 44100);
        uint32_t state = 99;
        for (float& x : samples) {
            state = state * 1664525u + 1013904223u;
            x = 0.5f * (float(state >> 8) / 8388608.0f - 1.0f);
        }
        return encodeOgg(samples, 2);
    }();
    return tune;
}

Bytes damaged(double at, size_t bytes)
{
    Bytes tune = noiseTune();
    const size_t from = size_t(double(tune.size()) * at);
    uint32_t state = 12345;
    for (size_t i = from; i < from + bytes && i < tune.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        tune[i] = (unsigned char)(state >> 24);
    }
    return tune;
}

float peakOf(const std::vector<float>& stereo, size_t firstFrame, size_t lastFrame)
{
    float peak = 0.0f;
    for (size_t i = 2 * firstFrame; i < 2 * lastFrame && i < stereo.size(); ++i)
        peak = std::max(peak, std::abs(stereo[i]));
    return peak;
}

} // namespace

TEST_F(SoundTest, DamagedPagesPlayAsShortSilenceOnTheStreamsTimeLine)
{
    ASSERT_TRUE(soundInit(44100, SoundOutput::Offline));
    struct Case {
        const char* what;
        double at;
        size_t bytes;
    };
    const Case cases[] = {{"4 KiB of garbage at a quarter", 0.25, 4096}, {"2000 bytes at a third", 1.0 / 3.0, 2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes tune = damaged(c.at, c.bytes);
        testing::internal::CaptureStderr();
        SoundStream* stream = soundStreamOpen(tune.data(), tune.size(), false);
        ASSERT_NE(stream, nullptr);
        std::vector<float> stereo(2 * 3 * 44100 + 2 * 4096);
        int64_t total = 0;
        for (int got; (got = soundStreamReadFrames(stream, total, stereo.data() + 2 * total, 4096)) > 0;)
            total += got;
        const std::string said = testing::internal::GetCapturedStderr();
        // Every frame of the stream is there: the hole took its own length of time, and the
        // tone plays again after it, up to the end.
        EXPECT_EQ(total, 3 * 44100);
        EXPECT_GT(peakOf(stereo, size_t(total) - 4410, size_t(total)), 0.3f);
        size_t quiet = 0;
        for (int64_t i = 0; i < total; ++i)
            quiet += std::abs(stereo[size_t(2 * i)]) < 1e-6f;
        EXPECT_GT(quiet, 100u);            // the hole is silent
        EXPECT_LT(quiet, 44100u * 6 / 10); // and short
        EXPECT_EQ(said.rfind("sound: the tune is damaged at ", 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        soundStreamClose(stream);
    }
}

TEST_F(SoundTest, DamagedPagePlaysOnToTheEndOnTheDevice)
{
    ASSERT_TRUE(soundInit(44100, SoundOutput::Device));
    const Bytes tune = damaged(1.0 / 3.0, 4096);
    SoundStream* stream = soundStreamOpen(tune.data(), tune.size(), false);
    ASSERT_NE(stream, nullptr);
    ends = 0;
    soundStreamSetEndCallback(stream, countEnd, nullptr);
    soundStreamSetTime(stream, 500);
    testing::internal::CaptureStderr();
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(soundStreamPlay(stream, false), 0);
    for (int i = 0; i < 2000 && ends.load() == 0; ++i) // 2.5 s of tune; 20 s at most on a loaded machine
        waitFor(10ms);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ends.load(), 1);
    EXPECT_EQ(soundStreamGetTime(stream), 3000) << "played to the end";
    EXPECT_GT(elapsed, 2300) << "in real time, the hole included";
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST_F(SoundTest, NoDeviceFallsBackToASilentOutputThatKeepsTime)
{
    const char* before = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    const bool opened = soundInit(44100, SoundOutput::Device);
    const std::string said = testing::internal::GetCapturedStderr();
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    ASSERT_TRUE(opened);
    EXPECT_EQ(soundGetOutput(), SoundOutput::Silent);
    EXPECT_EQ(said.rfind("sound: no output device (", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);

    const Bytes& tune = toneTune();
    SoundStream* stream = soundStreamOpen(tune.data(), tune.size(), false);
    ASSERT_NE(stream, nullptr);
    // The silent output keeps to the wall clock: it never leads it by more than a buffer,
    // and over a second it trails by less than 40 %, which tells real time from a stall or
    // half speed and leaves room for its thread to wake late on a loaded machine.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(soundStreamPlay(stream, false), 0);
    waitFor(1000ms);
    const int position = soundStreamGetTime(stream);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    const int buffer = 1000 * soundGetBufferFrames() / 44100;
    EXPECT_GE(position, 0.6 * double(elapsed) - buffer);
    EXPECT_LE(position, elapsed + buffer + 10);
    // Silent, yet the spectrum shows what would be heard.
    EXPECT_NEAR(soundGetSpectrum()[40], kSpectrumGain, 0.05f * kSpectrumGain);
}

TEST_F(SoundTest, TunesAtOtherRatesPlayInTheirOwnTime)
{
    for (const int rate : {48000, 22050}) {
        SCOPED_TRACE(rate);
        // The tone of bin 40 at the mixing rate, written at the tune's own rate.
        const Bytes tune = encodeOgg(sineSamples(binCentreHz(40), 3.0, 0.5f, 2, rate), 2, rate);
        ASSERT_TRUE(soundInit(44100, SoundOutput::Offline));
        SoundStream* stream = soundStreamOpen(tune.data(), tune.size(), false);
        ASSERT_NE(stream, nullptr) << soundGetErrorDetail();
        EXPECT_EQ(soundStreamGetLengthMs(stream), 3000);
        EXPECT_EQ(soundStreamGetLengthFrames(stream), 3 * 44100);
        ASSERT_EQ(soundStreamPlay(stream, false), 0);
        soundStreamSetTime(stream, 1500);
        EXPECT_EQ(soundStreamGetTime(stream), 1500);
        const float* bins = soundGetSpectrum();
        EXPECT_NEAR(bins[40], 0.5f * kSpectrumGain, 0.03f * kSpectrumGain);
        EXPECT_LT(bins[80], 0.01f * kSpectrumGain);
        EXPECT_LT(bins[300], 0.01f * kSpectrumGain);
        // Decoded through: every frame, and the level held to the last of them.
        std::vector<float> stereo(2 * 4096);
        int64_t total = 0;
        float lastPeak = 0.0f;
        for (int got; (got = soundStreamReadFrames(stream, total, stereo.data(), 4096)) > 0; total += got)
            lastPeak = peakOf(stereo, 0, size_t(got));
        EXPECT_EQ(total, 3 * 44100);
        EXPECT_GT(lastPeak, 0.45f);
        soundClose();

        // On the device, the clock runs in real time and the end comes at the tune's end.
        ASSERT_TRUE(soundInit(44100, SoundOutput::Device));
        stream = soundStreamOpen(tune.data(), tune.size(), false);
        ASSERT_NE(stream, nullptr);
        ends = 0;
        soundStreamSetEndCallback(stream, countEnd, nullptr);
        soundStreamSetTime(stream, 2500);
        const auto started = std::chrono::steady_clock::now();
        ASSERT_EQ(soundStreamPlay(stream, false), 0);
        ASSERT_TRUE(waitUntilPlayed(300));
        const int position = soundStreamGetTime(stream);
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
        // Two buffer periods of slack: the first buffer after the seek also fills the converter.
        const int slack = 2000 * soundGetBufferFrames() / 44100 + 20;
        EXPECT_GE(position, 2500 + 300 - slack) << "the stream's own milliseconds, as the device played them";
        EXPECT_LE(position, 2500 + elapsed + slack);
        ASSERT_TRUE(waitUntilPlayed(400));
        EXPECT_EQ(ends.load(), 1);
        EXPECT_EQ(soundStreamGetTime(stream), 3000);
        soundClose();
    }
}

TEST_F(SoundTest, TrailingBytesAfterTheLastPageAreIgnored)
{
    ASSERT_TRUE(soundInit(44100, SoundOutput::Offline));
    const Bytes& good = toneTune();
    // Junk that looks like pages: capture patterns, and a copy of a real page with one
    // byte changed (its checksum no longer matches).
    Bytes lookalike = {'O', 'g', 'g', 'S', 0, 4, 'O', 'g', 'g', 'S'};
    lookalike.insert(lookalike.end(), good.begin(), good.begin() + 58);
    lookalike.back() ^= 1;
    struct Case {
        const char* what;
        Bytes junk;
    };
    const Case cases[] = {
        {"64 MiB of zeros", Bytes(64u << 20, 0)},
        {"page lookalikes", lookalike},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes tune = good;
        tune.insert(tune.end(), c.junk.begin(), c.junk.end());
        bool endsStream = false;
        EXPECT_EQ(oggStreamExtent(tune.data(), tune.size(), &endsStream), good.size());
        EXPECT_TRUE(endsStream);
        SoundStream* stream = soundStreamOpen(tune.data(), tune.size(), false);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(soundStreamGetLengthMs(stream), 3000);
        soundStreamClose(stream);
    }
    // Junk in place of the end page is a stream cut short, whatever follows.
    Bytes cut(good.begin(), good.end() - 100);
    cut.insert(cut.end(), 4096, 0);
    EXPECT_EQ(soundStreamOpen(cut.data(), cut.size(), false), nullptr);
    EXPECT_EQ(soundGetError(), SoundError::FileLoad);
    EXPECT_STREQ(soundGetErrorDetail(), "the stream is cut short (no end-of-stream page)");
}

TEST_F(SoundTest, NoSoundCardGivesOurOneLineOnly)
{
    // SDL's ALSA backend on a machine without a card: ALSA's own lines are quieted. Where
    // a card exists the device simply opens, and nothing is said.
    const char* before = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("ALSA_CONFIG_PATH", "/nonexistent/alsa.conf", 0); // no card, wherever this runs
    testing::internal::CaptureStderr();
    const bool opened = soundInit(44100, SoundOutput::Device);
    const std::string said = testing::internal::GetCapturedStderr();
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    unsetenv("ALSA_CONFIG_PATH");
    ASSERT_TRUE(opened);
    EXPECT_EQ(said.find("ALSA lib"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), soundGetOutput() == SoundOutput::Silent ? 1 : 0) << said;
}

TEST_F(SoundTest, SilentOutputOnRequest)
{
    setenv("PLIX_SOUND", "silent", 1);
    testing::internal::CaptureStderr();
    const bool opened = soundInit(44100, SoundOutput::Device);
    const std::string said = testing::internal::GetCapturedStderr();
    unsetenv("PLIX_SOUND");
    ASSERT_TRUE(opened);
    EXPECT_EQ(soundGetOutput(), SoundOutput::Silent);
    EXPECT_EQ(said, "sound: PLIX_SOUND=silent, playing silently\n");
}

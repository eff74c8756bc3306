// The tune as the picture hears it: the meter's own yardsticks on signals of known level,
// then the generated tune (data/vika3.ogg, measured through the offline clock at 60
// analyses a second) against the ranges its readers use, and the mix's loudness, low end
// and ending. A change to the mix or the spectrum's scale that kills a reader fails here.
#include "tools/tunemeter/meter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace
{

constexpr double kPi = 3.141592653589793;

meter::Tune toneTune(double seconds, std::initializer_list<std::pair<double, double>> tones)
{
    meter::Tune t;
    const size_t frames = size_t(seconds * t.rate);
    t.left.resize(frames);
    for (size_t i = 0; i < frames; ++i)
        for (const auto& [hz, amplitude] : tones)
            t.left[i] += float(amplitude * std::sin(2.0 * kPi * hz * double(i) / t.rate));
    t.right = t.left;
    return t;
}

} // namespace

TEST(TuneMeter, LoudnessAndLowShareOfKnownSignals)
{
    // A full-scale 997 Hz sine on both channels reads 0 LUFS by the meters' definition (the
    // K-weighting is flat there within a few hundredths of a dB); -20 dB reads -20.
    const double blocks = 10.0 / meter::blockSeconds();
    struct Case {
        const char* what;
        meter::Tune tune;
        double lufs, rmsDb, lowShare;
    };
    const Case cases[] = {
        {"997 Hz at full scale", toneTune(10, {{997, 1.0}}), 0.0, -3.01, 0.0},
        {"997 Hz at -20 dB", toneTune(10, {{997, 0.1}}), -20.0, -23.01, 0.0},
        // Equal amplitudes: half the power lies below 120 Hz. The weighting's high-pass (38 Hz,
        // Q 0.5) takes 2.9 dB off the 60 Hz tone: -6.02 + 10 log10(1 + 10^-0.29) = -4.2.
        {"60 Hz and 1 kHz", toneTune(10, {{60, 0.5}, {1000, 0.5}}), -4.3, -6.02, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const meter::Loudness l = meter::loudnessOf(c.tune, 0.0, blocks);
        EXPECT_NEAR(l.lufs, c.lufs, 0.3);
        EXPECT_NEAR(l.rmsDb, c.rmsDb, 0.05);
        EXPECT_NEAR(l.lowShare, c.lowShare, 0.02);
    }
    // Silence after 4 s of tone: the last moment above -60 dBFS is where the tone stops.
    meter::Tune cut = toneTune(8, {{440, 0.1}});
    std::fill(cut.left.begin() + 4 * cut.rate, cut.left.end(), 0.0f);
    std::fill(cut.right.begin() + 4 * cut.rate, cut.right.end(), 0.0f);
    EXPECT_NEAR(meter::lastAudibleBlock(cut, -60.0) * meter::blockSeconds(), 4.0 + 0.4 * 0.5, 0.25);
}

class GeneratedTune : public testing::Test
{
  protected:
    static meter::Tune* tune;
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(std::filesystem::exists("data/vika3.ogg")) << "build the data target first";
        tune = new meter::Tune;
        ASSERT_TRUE(meter::measureTune("data/vika3.ogg", 60, *tune));
    }
    static void TearDownTestSuite()
    {
        delete tune;
        tune = nullptr;
    }
    static std::vector<double> values(double from, double to, float (*reader)(const std::array<float, 4>&))
    {
        std::vector<double> v;
        for (size_t n : meter::framesIn(*tune, from, to))
            v.push_back(reader(tune->bands[n]));
        return v;
    }
    static float band0(const std::array<float, 4>& b) { return b[0]; }
    static float band1(const std::array<float, 4>& b) { return b[1]; }
    static float band2(const std::array<float, 4>& b) { return b[2]; }
};
meter::Tune* GeneratedTune::tune = nullptr;

TEST_F(GeneratedTune, BassBandSwingsTheGlowOnTheKicksAndTheIrisRingInTheOpening)
{
    ASSERT_NE(tune, nullptr);
    struct Case {
        const char* what;
        double from, to;
        double minKick, maxBetween;
    };
    // The glow's clamp ends at band 0 = 2: the driving kicks go well past it and the music
    // between them falls back near 1. The iris reads 1..11: the heartbeat of blocks 4-8
    // reaches well into that range and the quiet between its beats stays near the bottom.
    const Case cases[] = {
        {"build", 8, 16, 3.0, 1.3},
        {"drive", 21, 28, 3.0, 1.3},
        {"finale", 28, 36, 3.0, 1.3},
        {"iris, blocks 4-8", 4, 8, 4.0, 1.0},
    };
    for (const Case& c : cases) {
        const meter::BeatLevels beats = meter::beatLevels(*tune, 0, c.from, c.to);
        SCOPED_TRACE(testing::Message() << c.what << ": kick peaks p90 " << beats.peakP90 << ", between "
                                        << beats.between);
        EXPECT_GT(beats.peakP90, c.minKick);
        EXPECT_LT(beats.between, c.maxBetween);
    }
    // The ring loosens on the heartbeat: clamp(0.1 b0 - 0.1) well above 0 at its peaks.
    const meter::Spread ring = meter::spreadOf(values(4, 8, meter::irisRing));
    EXPECT_GT(ring.max, 0.35);
    EXPECT_EQ(ring.p10, 0.0);
}

TEST_F(GeneratedTune, BandTwoFlickersTheGrainAndBandOneCrossesTheSparkleShell)
{
    ASSERT_NE(tune, nullptr);
    // The grain: reaches 2 on the brightest hits of the drive and the finale, with a low
    // median, so it flickers rather than sits.
    const meter::Spread bright = meter::spreadOf(values(21, 36, band2));
    const meter::Spread whole = meter::spreadOf(values(0, 38, band2));
    SCOPED_TRACE(testing::Message() << "band 2 in 21-36: median " << bright.median << " p90 " << bright.p90 << " max "
                                    << bright.max << "; whole tune median " << whole.median);
    EXPECT_GT(bright.max, 2.0);
    EXPECT_GT(bright.p90, 1.0);
    EXPECT_LT(bright.median, 1.0);
    EXPECT_LT(whole.median, 0.7);
    // The sparkle shell reads clamp(b1 - 0.25, 0, 1): in blocks 8-16 band 1 moves from below
    // 0.5 to above 1.25, and sits inside the range a good part of the time.
    const std::vector<double> b1 = values(8, 16, band1);
    const meter::Spread shell = meter::spreadOf(b1);
    const double inside =
        double(std::count_if(b1.begin(), b1.end(), [](double v) { return v > 0.25 && v < 1.25; })) / double(b1.size());
    SCOPED_TRACE(testing::Message() << "band 1 in 8-16: p10 " << shell.p10 << " p90 " << shell.p90 << ", inside "
                                    << inside);
    EXPECT_LT(shell.p10, 0.5);
    EXPECT_GT(shell.p90, 1.25);
    EXPECT_GT(inside, 0.4);
}

TEST_F(GeneratedTune, MixHasAnAudibleOpeningAModerateLowEndAndATailToTheEnd)
{
    ASSERT_NE(tune, nullptr);
    const meter::Loudness first = meter::loudnessOf(*tune, 0, 1), drive = meter::loudnessOf(*tune, 21, 28);
    SCOPED_TRACE(testing::Message() << "block 0 " << first.lufs << " LUFS, drive " << drive.lufs << " LUFS");
    EXPECT_GT(first.lufs, -32.0);            // quiet, not inaudible
    EXPECT_LT(first.lufs, drive.lufs - 8.0); // still an intro
    EXPECT_GT(drive.lufs, -16.0);
    struct Section {
        double from, to;
    };
    for (const Section s : {Section{8, 16}, Section{16, 21}, Section{21, 28}, Section{28, 36}}) {
        const meter::Loudness l = meter::loudnessOf(*tune, s.from, s.to);
        EXPECT_LT(l.lowShare, 0.6) << "power below 120 Hz in blocks " << s.from << "-" << s.to;
    }
    // The last chord carries to the end at block 38.
    EXPECT_GT(meter::lastAudibleBlock(*tune, -60.0), 37.75);
    EXPECT_LT(meter::lastAudibleBlock(*tune, -40.0), 38.0);
}

// The tune generator: its signal blocks on short synthetic inputs, the renderer's
// determinism, the score's shape, and the finished Ogg file decoded and measured band by
// band the way the demo's spectrum sees it (Hann-windowed 1024-point FFT of the mono mix,
// a sine reading kSpectrumGain times its amplitude in its bin, summed into four bands).
#include "platform/sound/sound.h"
#include "tools/assetgen/assetgen.h"
#include "tools/assetgen/synth.h"
#include "tools/assetgen/tune.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <kiss_fftr.h>
#include <numeric>
#include <string>
#include <unistd.h>
#include <vector>
#include <vorbis/vorbisfile.h>

namespace
{

using namespace synth;

constexpr double kPi = 3.141592653589793;

float peakOf(const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    float peak = 0.0f;
    for (size_t i = from; i < std::min(to, x.size()); ++i)
        peak = std::max(peak, std::fabs(x[i]));
    return peak;
}

double rmsOf(const std::vector<float>& x, size_t from, size_t to)
{
    to = std::min(to, x.size());
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += double(x[i]) * x[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// ---- Signal blocks ----

TEST(SynthBlocks, OscillatorsStayInRangeAtTheirPitch)
{
    struct Case {
        const char* name;
        float (*shape)(const Phase&);
    };
    const Case cases[] = {
        {"saw", [](const Phase& p) { return p.saw(); }},
        {"pulse", [](const Phase& p) { return p.pulse(0.3f); }},
        {"triangle", [](const Phase& p) { return p.triangle(); }},
        {"sine", [](const Phase& p) { return p.sine(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Phase phase;
        phase.setHz(441.0f);
        int rising = 0;
        float previous = c.shape(phase), peak = 0.0f;
        double sum = 0.0;
        for (int i = 0; i < kRate; ++i) {
            phase.advance();
            const float x = c.shape(phase);
            peak = std::max(peak, std::fabs(x));
            sum += x;
            rising += previous < 0.0f && x >= 0.0f;
            previous = x;
        }
        // One upward zero crossing per cycle, and no DC, whatever the pulse's width.
        EXPECT_NEAR(rising, 441, 2);
        EXPECT_LE(peak, 1.45f); // the 0.3 pulse swings from -0.6 to 1.4
        EXPECT_GE(peak, 0.9f);
        EXPECT_NEAR(sum / kRate, 0.0, 0.01);
    }
}

double filterGain(float toneHz, float cutoffHz, float resonance)
{
    Filter filter;
    filter.set(cutoffHz, resonance);
    Phase phase;
    phase.setHz(toneHz);
    double in = 0.0, out = 0.0;
    for (int i = 0; i < kRate / 2; ++i) {
        const float x = phase.sine();
        phase.advance();
        const float y = filter.process(x);
        if (i > kRate / 10) { // past the filter's settling
            in += double(x) * x;
            out += double(y) * y;
        }
    }
    return std::sqrt(out / in);
}

TEST(SynthBlocks, LowPassKeepsTheLowsCutsTheHighsAndPeaksWithResonance)
{
    struct Case {
        float tone, cutoff, resonance;
        double low, high;
    };
    const Case cases[] = {
        {100.0f, 2000.0f, 0.0f, 0.97, 1.03},  // far below: untouched
        {8000.0f, 1000.0f, 0.0f, 0.0, 0.03},  // three octaves above: 12 dB per octave
        {1000.0f, 1000.0f, 0.0f, 0.45, 0.55}, // at the cutoff, without resonance: -6 dB
        {1000.0f, 1000.0f, 0.9f, 4.0, 12.0},  // at the cutoff, resonant: a clear peak
        {15000.0f, 30000.0f, 0.0f, 0.8, 1.2}, // a cutoff past Nyquist is clamped, still stable
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tone << " Hz through " << c.cutoff << " Hz, q " << c.resonance);
        const double gain = filterGain(c.tone, c.cutoff, c.resonance);
        EXPECT_GE(gain, c.low);
        EXPECT_LE(gain, c.high);
    }
}

TEST(SynthBlocks, EnvelopeAttacksHoldsTheSustainAndReleasesInItsTime)
{
    Envelope env;
    const int gate = kRate / 2;
    env.start(Adsr{0.01f, 0.05f, 0.6f, 0.2f}, gate);
    float peak = 0.0f;
    int peakAt = 0;
    for (int i = 0; i < gate - 1; ++i) {
        const float level = env.next();
        if (level > peak)
            peak = level, peakAt = i;
    }
    EXPECT_FLOAT_EQ(peak, 1.0f);
    EXPECT_NEAR(peakAt, int(0.01f * kRate), 2);
    EXPECT_NEAR(env.level, 0.6f, 0.001f); // settled on the sustain while the gate is open
    // The release falls by 60 dB in its 0.2 s, and the voice is done a little later at -80 dB.
    for (int i = 0; i < int(0.2f * kRate); ++i)
        env.next();
    EXPECT_NEAR(env.level, 0.6f * 0.001f, 0.0001f);
    EXPECT_FALSE(env.done());
    for (int i = 0; i < kRate / 10 && !env.done(); ++i)
        env.next();
    EXPECT_TRUE(env.done());
    EXPECT_EQ(env.level, 0.0f);
}

TEST(SynthBlocks, LimiterPassesQuietSignalsAndNeverReachesFullScale)
{
    Limiter limiter;
    limiter.init(0.89f, 0.1f);
    float maxOut = 0.0f, maxQuietError = 0.0f;
    for (int i = 0; i < kRate; ++i) {
        const float x = float(std::sin(2.0 * kPi * 220.0 * i / kRate));
        float loudL = 4.0f * x, loudR = -3.0f * x;
        limiter.process(loudL, loudR);
        maxOut = std::max({maxOut, std::fabs(loudL), std::fabs(loudR)});
    }
    Limiter quiet;
    quiet.init(0.89f, 0.1f);
    for (int i = 0; i < kRate; ++i) {
        const float x = 0.3f * float(std::sin(2.0 * kPi * 220.0 * i / kRate));
        float l = x, r = x;
        quiet.process(l, r);
        maxQuietError = std::max(maxQuietError, std::fabs(l - x));
    }
    EXPECT_LT(maxOut, 0.95f);
    EXPECT_GT(maxOut, 0.8f);
    EXPECT_EQ(maxQuietError, 0.0f);
    EXPECT_LT(softClip(4.0f), 1.0f);
    EXPECT_GT(softClip(4.0f), softClip(2.0f));
    EXPECT_FLOAT_EQ(softClip(-0.4f), -0.4f);
}

TEST(SynthBlocks, DelayEchoesPingPongAndReverbTailDies)
{
    const int length = 1000;
    Delay delay;
    delay.init(length, 0.5f, 0.0f);
    std::vector<float> inL(4 * length, 0.0f), inR(4 * length, 0.0f), outL(4 * length), outR(4 * length);
    inL[0] = 1.0f;
    delay.process(inL.data(), inR.data(), outL.data(), outR.data(), 4 * length);
    // First echo on the left after one delay, the next on the right after two, half as loud.
    EXPECT_FLOAT_EQ(outL[length], 1.0f);
    EXPECT_FLOAT_EQ(outR[2 * length], 0.5f);
    EXPECT_FLOAT_EQ(outL[2 * length], 0.0f);
    EXPECT_FLOAT_EQ(outL[3 * length], 0.25f);

    Reverb reverb;
    reverb.init(0.82f, 0.5f);
    const int n = 3 * kRate;
    std::vector<float> impulse(n, 0.0f), silence(n, 0.0f), l(n), r(n);
    impulse[0] = 1.0f;
    reverb.process(impulse.data(), silence.data(), l.data(), r.data(), n);
    const double early = rmsOf(l, 0, kRate / 2), late = rmsOf(l, 5 * kRate / 2, n);
    EXPECT_GT(early, 1e-4);
    EXPECT_LT(late, early * 0.05);             // a tail that dies away
    EXPECT_NE(rmsOf(r, 0, n), rmsOf(l, 0, n)); // the two sides differ: a wide room
}

// ---- Score and renderer ----

struct Section {
    std::vector<float> left, right;
};

Section renderSection(double from, double until, int request)
{
    tune::Renderer renderer;
    tune::renderStart(renderer, from, until);
    Section s;
    std::vector<float> l(static_cast<size_t>(request)), r(static_cast<size_t>(request));
    for (int n; (n = tune::renderTune(renderer, l.data(), r.data(), request)) > 0;) {
        s.left.insert(s.left.end(), l.begin(), l.begin() + n);
        s.right.insert(s.right.end(), r.begin(), r.begin() + n);
    }
    return s;
}

TEST(TuneRender, SameSamplesOnEveryRenderWhateverTheRequestSize)
{
    // Over a span boundary (16384 frames) and with notes starting inside the requests.
    const Section a = renderSection(21.0, 21.15, 16384);
    const Section b = renderSection(21.0, 21.15, 777);
    ASSERT_EQ(a.left.size(), size_t(tune::blockFrame(21.15) - tune::blockFrame(21.0)));
    EXPECT_GT(peakOf(a.left), 0.1f);
    EXPECT_TRUE(a.left == b.left);
    EXPECT_TRUE(a.right == b.right);
    EXPECT_FALSE(a.left == a.right); // it is stereo
}

TEST(TuneScore, FitsTheTimelineWithAKickOnEveryBeatOfTheDrive)
{
    const std::vector<tune::Note> notes = tune::composeTune();
    ASSERT_FALSE(notes.empty());
    EXPECT_TRUE(std::is_sorted(notes.begin(), notes.end(),
                               [](const tune::Note& a, const tune::Note& b) { return a.start < b.start; }));
    EXPECT_GE(notes.front().start, 0);
    EXPECT_GE(tune::totalFrames(), tune::blockFrame(38) + 2 * kRate);
    EXPECT_NEAR(double(tune::blockFrame(1)) / kRate, 7.3846, 0.0001);
    int kicksInDrive = 0, offBeatKicks = 0;
    for (const tune::Note& n : notes) {
        EXPECT_LT(n.start + n.length, tune::blockFrame(38)); // everything is played before the end
        if (n.instrument != tune::Instrument::Kick)
            continue;
        const double beat = double(n.start) / (tune::kBeatSeconds * kRate);
        const double nearest = std::round(beat);
        offBeatKicks += std::fabs(beat - nearest) > 1e-3;
        kicksInDrive += nearest >= 21 * 16 && nearest < 27 * 16;
    }
    EXPECT_EQ(offBeatKicks, 0);
    EXPECT_EQ(kicksInDrive, 6 * 16);
}

// ---- The finished file ----

struct Decoded {
    int channels = 0;
    long rate = 0;
    std::vector<float> mono; // (left + right) / 2
    float peak = 0.0f;
};

// Band energies of the 1024 samples heard up to frame, as the demo's spectrum computes them.
std::array<float, 4> bandsAt(const std::vector<float>& mono, int64_t frame)
{
    constexpr int kSize = 1024;
    static kiss_fftr_cfg config = kiss_fftr_alloc(kSize, 0, nullptr, nullptr);
    float in[kSize];
    kiss_fft_cpx out[kSize / 2 + 1];
    for (int i = 0; i < kSize; ++i) {
        const int64_t at = frame - kSize + i;
        const float hann = float(0.5 - 0.5 * std::cos(2.0 * kPi * i / kSize));
        in[i] = at >= 0 && at < int64_t(mono.size()) ? mono[size_t(at)] * hann : 0.0f;
    }
    kiss_fftr(config, in, out);
    std::array<float, 4> bands{};
    for (int bin = 0; bin < 512; ++bin) {
        const float magnitude = std::hypot(out[bin].r, out[bin].i) * (4.0f * kSpectrumGain / kSize);
        bands[bin < 16 ? 0 : bin < 64 ? 1 : bin < 128 ? 2 : 3] += magnitude;
    }
    return bands;
}

class TuneFile : public testing::Test
{
  protected:
    static Decoded* decoded;

    static void SetUpTestSuite()
    {
        // Named per process: two test runs at once must not write the same file.
        const std::string path = testing::TempDir() + "tune_test_" + std::to_string(getpid()) + ".ogg";
        ASSERT_TRUE(writeTune(path));
        OggVorbis_File file;
        ASSERT_EQ(ov_fopen(path.c_str(), &file), 0);
        decoded = new Decoded;
        const vorbis_info* info = ov_info(&file, -1);
        decoded->channels = info->channels;
        decoded->rate = info->rate;
        for (;;) {
            float** pcm = nullptr;
            int section = 0;
            const long n = ov_read_float(&file, &pcm, 4096, &section);
            if (n <= 0)
                break;
            for (long i = 0; i < n; ++i) {
                decoded->mono.push_back(0.5f * (pcm[0][i] + pcm[1][i]));
                decoded->peak = std::max({decoded->peak, std::fabs(pcm[0][i]), std::fabs(pcm[1][i])});
            }
        }
        ov_clear(&file);
        std::remove(path.c_str());
    }
    static void TearDownTestSuite()
    {
        delete decoded;
        decoded = nullptr;
    }

    static size_t at(double block) { return size_t(tune::blockFrame(block)); }
    static double rms(double fromBlock, double toBlock) { return rmsOf(decoded->mono, at(fromBlock), at(toBlock)); }
    // The mean of one band over frames sampled every 1/32 beat in a block range.
    static double meanBand(int band, double fromBlock, double toBlock)
    {
        double sum = 0.0;
        int count = 0;
        for (double b = fromBlock; b < toBlock; b += 1.0 / 512.0, ++count)
            sum += bandsAt(decoded->mono, int64_t(at(b)))[size_t(band)];
        return sum / count;
    }
};
Decoded* TuneFile::decoded = nullptr;

TEST_F(TuneFile, IsStereoAt44100HzLastingAllBlocksAndATailWithoutClippingOrDc)
{
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->channels, 2);
    EXPECT_EQ(decoded->rate, 44100);
    EXPECT_EQ(int64_t(decoded->mono.size()), tune::totalFrames());
    EXPECT_GE(decoded->mono.size(), at(38) + size_t(2 * kRate));
    EXPECT_LT(decoded->peak, 1.0f);
    EXPECT_GT(decoded->peak, 0.5f);
    const double mean = std::accumulate(decoded->mono.begin(), decoded->mono.end(), 0.0) / double(decoded->mono.size());
    EXPECT_NEAR(mean, 0.0, 0.001);
}

TEST_F(TuneFile, KickCarriesTheBassBandOnTheBeatExceptInTheBreakdown)
{
    ASSERT_NE(decoded, nullptr);
    // Band 0 50 ms after each beat against 50 ms after the off-beat eighth, where the bass
    // plays: the kick makes the difference.
    struct Case {
        const char* name;
        int fromBlock, toBlock;
        double minRatio, maxRatio;
    };
    const Case cases[] = {
        {"build", 8, 15, 1.5, 100.0},
        {"breakdown", 17, 19, 0.0, 1.15},
        {"drive", 21, 27, 1.5, 100.0},
        {"finale", 28, 34, 1.5, 100.0},
    };
    const double delay = 0.05 / tune::kBlockSeconds;
    for (const Case& c : cases) {
        double onBeat = 0.0, offBeat = 0.0;
        for (int beat = c.fromBlock * 16; beat < c.toBlock * 16; ++beat) {
            const double block = beat / 16.0;
            onBeat += bandsAt(decoded->mono, int64_t(at(block + delay)))[0];
            offBeat += bandsAt(decoded->mono, int64_t(at(block + 0.5 / 16.0 + delay)))[0];
        }
        const double beats = (c.toBlock - c.fromBlock) * 16.0;
        SCOPED_TRACE(testing::Message() << c.name << ": band 0 on the beat " << onBeat / beats << ", off "
                                        << offBeat / beats);
        EXPECT_GT(onBeat, c.minRatio * offBeat);
        EXPECT_LT(onBeat, c.maxRatio * offBeat);
        if (c.minRatio > 1.0) { // enough to swing the glow: clamp(0.5 x band 0) to half or more
            EXPECT_GT(onBeat / beats, 1.0);
        }
    }
}

TEST_F(TuneFile, LoudnessAndBandsFollowTheSections)
{
    ASSERT_NE(decoded, nullptr);
    const double opening = rms(0, 4), swellEnd = rms(6, 8), build = rms(12, 16), breakdown = rms(16, 19),
                 drive = rms(21, 28), finale = rms(28, 34), lastBeat = rms(37.9, 38), tail = rms(38, 38.3);
    SCOPED_TRACE(testing::Message() << "rms opening " << opening << " swell " << swellEnd << " build " << build
                                    << " breakdown " << breakdown << " drive " << drive << " finale " << finale
                                    << " end " << lastBeat << " tail " << tail);
    EXPECT_LT(opening, 0.35 * drive);
    EXPECT_GT(swellEnd, 1.5 * opening);
    EXPECT_LT(breakdown, 0.8 * drive);
    EXPECT_GT(finale, 0.9 * drive);
    EXPECT_LT(lastBeat, 0.01 * drive); // the fade ends near silence (-40 dB)
    EXPECT_LT(tail, 0.001);

    // Hats and snares fill the mids of the drive.
    const double midsDrive = meanBand(1, 21, 23) + meanBand(2, 21, 23);
    const double midsOpening = meanBand(1, 0, 2) + meanBand(2, 0, 2);
    SCOPED_TRACE(testing::Message() << "bands 1+2 drive " << midsDrive << " opening " << midsOpening);
    EXPECT_GT(midsDrive, 3.0 * midsOpening);
}

TEST_F(TuneFile, OpeningAccentsEveryBlockBoundary)
{
    ASSERT_NE(decoded, nullptr);
    // The impact right after blocks 1..8 against the quarter block before each boundary;
    // block 8 follows the heartbeat's busiest bar and the roll that lead into the build, so
    // it stands out less.
    for (int block = 1; block <= 8; ++block) {
        SCOPED_TRACE(block);
        const double after = meanBand(0, block, block + 0.01);
        const double before = meanBand(0, block - 0.3, block - 0.05);
        SCOPED_TRACE(testing::Message() << "band 0 after " << after << " before " << before);
        EXPECT_GT(after, (block < 8 ? 2.0 : 1.3) * before);
    }
}

TEST(TuneWriter, UnwritablePathFailsWithAReason)
{
    testing::internal::CaptureStderr();
    EXPECT_FALSE(writeTune("/nonexistent-folder/vika3.ogg"));
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("cannot create /nonexistent-folder/vika3.ogg"), std::string::npos) << message;
}

} // namespace

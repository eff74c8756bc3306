// The tune meter's measurements. The band energies come from the engine's own offline
// clock, so they are exactly what the Director and the scenes read at those moments.
#include "tools/tunemeter/meter.h"

#include "tools/png/png_file.h"

#include "engine/app/music/music.h"
#include "engine/base/globals.h"
#include "platform/sound/sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <kiss_fftr.h>
#include <sstream>

namespace meter
{

namespace
{

// Decodes a whole tune into sample arrays and steps the music's offline clock through it at a
// fixed frame rate, storing four band energies per frame. The statistics, the Markdown report and
// the PNG plot then work from that stored Tune alone, so measureTune must have succeeded before
// they are called. Positions are given in blocks of 16 beats: blockSeconds turns them into sample
// offsets for the loudness and into frame indices for the bands. The small reader functions map a
// frame's energies to the value a visual effect makes of them, and report summarises those values
// over chosen block ranges.
constexpr double kPi = 3.141592653589793;

float clamp01(float x)
{
    return std::clamp(x, 0.0f, 1.0f);
}

// A second-order section in direct form I.
struct Biquad {
    // Coefficients are already divided by a0, so a0 does not appear. Initialising with the five
    // coefficients leaves the four history values at zero, which is a filter at rest.
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double run(double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value of each pair is moved before the newer one is overwritten; the other
        // order would lose a sample of history.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// The loudness meters' K-weighting, designed for any rate from its analogue prototype: a
// high shelf of +4 dB above about 1.7 kHz (the head) and a high-pass at 38 Hz.
void kWeighting(int rate, Biquad& shelf, Biquad& highPass)
{
    {
        const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
        const double k = std::tan(kPi * f0 / rate), vh = std::pow(10.0, gainDb / 20.0);
        const double vb = std::pow(vh, 0.4996667741545416), a0 = 1.0 + k / q + k * k;
        // Gain at 0 Hz is exactly 1, since numerator and denominator both sum to 4k²/a0; at half
        // the sample rate it is vh, about 1.58 or +4 dB. Assigning the whole struct also clears
        // the filter's history.
        shelf = {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    }
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double k = std::tan(kPi * f0 / rate), a0 = 1.0 + k / q + k * k;
        // The numerator 1, -2, 1 sums to zero, so a constant offset is removed completely. It is
        // not divided by a0, which leaves the pass band a hair above unity: about 1.005 at 44100
        // Hz.
        highPass = {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    }
}

// For powers, not amplitudes, hence the factor 10: 0.25 gives about -6 dB. The floor keeps silence
// finite and meets the curve without a step, as 1e-20 is itself -200 dB.
double toDb(double power)
{
    return power > 1e-20 ? 10.0 * std::log10(power) : -200.0;
}

} // namespace

// A block is 16 beats; at 120 beats a minute it would last 8 seconds.
double blockSeconds()
{
    return 16.0 * 60.0 / kBpm;
}

// Fills tune in two passes over the open stream, first the samples and then the band energies. On
// failure it prints the reason, closes the music and returns false with tune untouched.
bool measureTune(const char* path, int fps, Tune& tune)
{
    // A fatal error while opening returns here, so the tool can say so itself.
    setenv("FUCK_PLIX", "1", 1);
    plixMusicStartOffline(path, float(kBpm), 0);
    // The variable is in force for the opening call only, so later errors are not affected by it.
    unsetenv("FUCK_PLIX");
    if (!musicStream) {
        std::fprintf(stderr, "tunemeter: cannot open %s\n", path);
        plixMusicClose();
        return false;
    }
    tune.fps = fps;
    // Later conversions from seconds to samples, the filter design and the FFT bin limit take the
    // rate from here.
    tune.rate = 44100;
    const int64_t frames = soundStreamGetLengthFrames(musicStream);
    // Sized and zeroed up front, so if decoding stops early the rest of the arrays is silence and
    // the length still matches the stream's.
    tune.left.resize(size_t(frames));
    tune.right.resize(size_t(frames));
    std::vector<float> chunk(2 * 65536);
    for (int64_t at = 0; at < frames;) {
        // May return fewer frames than asked for; the position moves on by what was delivered, and
        // zero or less ends the loop instead of spinning. Samples arrive interleaved, left first.
        const int got = soundStreamReadFrames(musicStream, at, chunk.data(), 65536);
        if (got <= 0)
            break;
        for (int i = 0; i < got; ++i) {
            tune.left[size_t(at + i)] = chunk[size_t(2 * i)];
            tune.right[size_t(at + i)] = chunk[size_t(2 * i + 1)];
        }
        at += got;
    }
    const int lengthMs = soundStreamGetLengthMs(musicStream);
    tune.bands.clear();
    // The time is worked out anew from n, so rounding down to whole milliseconds does not build
    // up: at 60 fps the moments are 0, 16, 33, 50. The end is included, so a tune of 1000 ms gives
    // 61 entries.
    for (int64_t n = 0; n * 1000 / fps <= lengthMs; ++n) {
        plixMusicSetOfflineTime(int(n * 1000 / fps));
        // Must follow the clock change and precede the copy, because bandEnergy is a global that
        // holds only the current moment.
        plixMusicAnalyse();
        tune.bands.push_back({bandEnergy[0], bandEnergy[1], bandEnergy[2], bandEnergy[3]});
    }
    plixMusicClose();
    quitCounter = 0;
    return true;
}

// Returns indices into tune.bands, in rising order. The range includes its start but not its end,
// so adjoining sections never share a frame.
std::vector<size_t> framesIn(const Tune& tune, double fromBlock, double toBlock)
{
    std::vector<size_t> out;
    for (size_t n = 0; n < tune.bands.size(); ++n) {
        const double block = double(n) / tune.fps / blockSeconds();
        if (block >= fromBlock && block < toBlock)
            out.push_back(n);
    }
    return out;
}

// Runs from 0.75 at b0 = 0 to 1 at b0 = 2 and stays there; b0 = 1 gives 0.75 + 0.25 * 0.25 =
// 0.8125.
float glowTint(const std::array<float, 4>& b)
{
    const float x = clamp01(0.5f * b[0]);
    return 0.75f + 0.25f * x * x;
}

// Squaring keeps weak energies faint: b2 = 1 gives 0.0625, a quarter of the full 0.25 reached at
// b2 = 2.
float grainAlpha(const std::array<float, 4>& b)
{
    const float x = clamp01(0.5f * b[2]);
    return 0.25f * x * x;
}

// Zero up to b0 = 1, full from b0 = 11; b0 = 6 gives 0.5.
float irisRing(const std::array<float, 4>& b)
{
    return clamp01(0.1f * b[0] - 0.1f);
}

// The same ramp as irisRing, but on band 2.
float irisDetail(const std::array<float, 4>& b)
{
    return clamp01(0.1f * b[2] - 0.1f);
}

// Zero up to b1 = 0.25, full from 1.25, so it saturates at far lower energies than the iris
// readers.
float sparkleShell(const std::array<float, 4>& b)
{
    return clamp01(b[1] - 0.25f);
}

// Takes its own copy because it sorts. An empty input returns the Spread as constructed.
Spread spreadOf(std::vector<double> v)
{
    Spread s;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    // Picks the nearest actual value without interpolating: of 11 values, p10 is index 1, the
    // median index 5 and p90 index 9. With an even count the median is the upper of the middle
    // two.
    const auto at = [&v](double q) { return v[size_t(q * double(v.size() - 1) + 0.5)]; };
    s.p10 = at(0.1);
    s.median = at(0.5);
    s.p90 = at(0.9);
    s.max = v.back();
    return s;
}

// Works on the samples between two block positions, clamped to the tune. A range shorter than half
// a second returns the Loudness as constructed; anything longer holds at least one 400 ms window
// and one FFT block.
Loudness loudnessOf(const Tune& tune, double fromBlock, double toBlock)
{
    Loudness out;
    const int64_t total = int64_t(tune.left.size());
    const int64_t first = std::clamp<int64_t>(int64_t(fromBlock * blockSeconds() * tune.rate), 0, total);
    const int64_t last = std::clamp<int64_t>(int64_t(toBlock * blockSeconds() * tune.rate), 0, total);
    if (last - first < tune.rate / 2)
        return out;

    // K-weighted signal, then 400 ms blocks with 75 % overlap and the two gates.
    Biquad shelfL{}, passL{}, shelfR{}, passR{};
    kWeighting(tune.rate, shelfL, passL);
    // Copied before any sample has run, so both channels share the design but start with separate,
    // empty histories.
    shelfR = shelfL;
    passR = passL;
    std::vector<double> weighted(size_t(last - first));
    double plain = 0.0;
    for (int64_t i = first; i < last; ++i) {
        const double l = passL.run(shelfL.run(tune.left[size_t(i)]));
        const double r = passR.run(shelfR.run(tune.right[size_t(i)]));
        // The weighted power is the sum of both channels, while the plain RMS below takes their
        // mean; the two figures are therefore not directly comparable.
        weighted[size_t(i - first)] = l * l + r * r;
        plain += 0.5 * (double(tune.left[size_t(i)]) * tune.left[size_t(i)] +
                        double(tune.right[size_t(i)]) * tune.right[size_t(i)]);
    }
    out.rmsDb = toDb(plain / double(last - first));
    // At 44100 Hz the window is 17640 samples and the hop 4410.
    const size_t window = size_t(0.4 * tune.rate), hop = window / 4;
    std::vector<double> blocks;
    for (size_t at = 0; at + window <= weighted.size(); at += hop) {
        double sum = 0.0;
        for (size_t i = at; i < at + window; ++i)
            sum += weighted[i];
        blocks.push_back(sum / double(window));
    }
    // Compares each block in LUFS but averages the raw powers, since a mean of decibels would
    // understate loud blocks. Returns 0 when no block passes.
    const auto gatedMean = [&blocks](double gateLufs) {
        double sum = 0.0;
        int count = 0;
        for (double z : blocks)
            if (-0.691 + toDb(z) > gateLufs)
                sum += z, ++count;
        return count ? sum / count : 0.0;
    };
    const double absolute = gatedMean(-70.0);
    if (absolute > 0.0) {
        // The second gate lies 10 below the loudness of the blocks that passed the first: a mean
        // of -20 LUFS puts it at -30, so quiet passages do not pull the result down.
        const double relativeGate = -0.691 + toDb(absolute) - 10.0;
        const double gated = gatedMean(relativeGate);
        out.lufs = -0.691 + toDb(gated);
    }

    // Power below 120 Hz: Hann-windowed 4096-point blocks of the mono mix, half overlapped.
    constexpr int kSize = 4096;
    kiss_fftr_cfg fft = kiss_fftr_alloc(kSize, 0, nullptr, nullptr);
    std::vector<float> in(kSize);
    std::vector<kiss_fft_cpx> bins(kSize / 2 + 1);
    // Bins are 44100 / 4096 = 10.77 Hz apart, so 120 Hz falls at 11.15 and this becomes 11, the
    // first bin not counted as low.
    const int lowBins = int(120.0 * kSize / tune.rate + 0.5);
    double low = 0.0, all = 0.0;
    for (int64_t at = first; at + kSize <= last; at += kSize / 2) {
        for (int i = 0; i < kSize; ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2.0 * kPi * i / kSize);
            in[size_t(i)] = float(0.5 * (tune.left[size_t(at + i)] + tune.right[size_t(at + i)]) * hann);
        }
        kiss_fftr(fft, in.data(), bins.data());
        // Starts at 1 to leave out the constant offset. Window and FFT scaling need no correction,
        // as they cancel in the ratio low / all.
        for (int k = 1; k <= kSize / 2; ++k) {
            const double p =
                double(bins[size_t(k)].r) * bins[size_t(k)].r + double(bins[size_t(k)].i) * bins[size_t(k)].i;
            all += p;
            if (k < lowBins)
                low += p;
        }
    }
    kiss_fftr_free(fft);
    out.lowShare = all > 0.0 ? low / all : 0.0;
    return out;
}

// Slides a 400 ms window in 10 ms steps and returns the end of the last one that reaches the
// level, in blocks, or 0 when none does. Being the window's end, the result can lie somewhat after
// the sound itself.
double lastAudibleBlock(const Tune& tune, double dbfs)
{
    const size_t window = size_t(0.4 * tune.rate), hop = size_t(tune.rate / 100);
    double last = 0.0;
    for (size_t at = 0; at + window <= tune.left.size(); at += hop) {
        double sum = 0.0;
        for (size_t i = at; i < at + window; ++i)
            sum += 0.5 * (double(tune.left[i]) * tune.left[i] + double(tune.right[i]) * tune.right[i]);
        if (toDb(sum / double(window)) >= dbfs)
            last = double(at + window) / tune.rate / blockSeconds();
    }
    return last;
}

namespace
{

// The indices are not checked against tune.bands; they must come from framesIn on the same tune.
std::vector<double> collect(const Tune& tune, const std::vector<size_t>& frames,
                            float (*reader)(const std::array<float, 4>&))
{
    std::vector<double> v;
    for (size_t n : frames)
        v.push_back(reader(tune.bands[n]));
    return v;
}

// Gives a raw band the same signature as the readers, so collect can take either.
template <int Band> float band(const std::array<float, 4>& b)
{
    return b[Band];
}

// Strictly above the limit, which matters for clamped values: a limit of 0 leaves out the frames
// where a reader is fully shut.
double shareAbove(const std::vector<double>& v, double limit)
{
    if (v.empty())
        return 0.0;
    return double(std::count_if(v.begin(), v.end(), [limit](double x) { return x > limit; })) / double(v.size());
}

} // namespace

// Each beat yields one peak from its first quarter and one trough from its second half; the
// quarter between is ignored, as the kick is still decaying there. Medians over the beats then
// keep single odd beats from deciding the result.
BeatLevels beatLevels(const Tune& tune, int band, double fromBlock, double toBlock)
{
    std::vector<double> peaks, troughs;
    const double beatFrames = 60.0 / kBpm * tune.fps;
    for (double beat = fromBlock * 16; beat < toBlock * 16; beat += 1.0) {
        double peak = 0.0, trough = 1e9;
        // Both ends are truncated the same way, so successive beats neither share nor skip a
        // frame. With a fractional beat length the first frame may lie just before the beat; its
        // slightly negative phase counts towards the peak.
        for (size_t n = size_t(beat * beatFrames); n < size_t((beat + 1) * beatFrames) && n < tune.bands.size(); ++n) {
            const double phase = double(n) / beatFrames - beat;
            const double value = tune.bands[n][size_t(band)];
            if (phase < 0.25)
                peak = std::max(peak, value);
            else if (phase >= 0.5)
                trough = std::min(trough, value);
        }
        peaks.push_back(peak);
        troughs.push_back(trough);
    }
    const Spread p = spreadOf(peaks);
    return {p.median, p.p90, spreadOf(troughs).median};
}

std::string report(const Tune& tune)
{
    char line[512];
    std::ostringstream out;
    // The huge end simply means up to the last frame.
    const auto all = framesIn(tune, 0, 1e9);
    const auto iris = framesIn(tune, 0, 10), irisBass = framesIn(tune, 4, 8), sparkle = framesIn(tune, 8, 16);
    const auto drive = framesIn(tune, 21, 28);

    out << "| reader | range it needs | measured |\n|---|---|---|\n";
    {
        const Spread b0 = spreadOf(collect(tune, all, band<0>)), g = spreadOf(collect(tune, all, glowTint));
        const BeatLevels beats = beatLevels(tune, 0, 21, 28);
        const double kick = beats.peakP90, between = beats.between;
        std::snprintf(line, sizeof line,
                      "| glow tint g = 0.75 + 0.25 clamp(0.5 b0)^2 | b0 0..2 | b0 median %.2f, p90 %.2f, max %.2f; "
                      "drive: kicks %.2f, between %.2f; g p10 %.3f median %.3f p90 %.3f |\n",
                      b0.median, b0.p90, b0.max, kick, between, g.p10, g.median, g.p90);
        out << line;
    }
    {
        const auto alpha = collect(tune, all, grainAlpha);
        const Spread b2 = spreadOf(collect(tune, all, band<2>)), a = spreadOf(alpha);
        const Spread b2drive = spreadOf(collect(tune, drive, band<2>));
        std::snprintf(line, sizeof line,
                      "| film grain alpha = 0.25 clamp(0.5 b2)^2 | b2 0..2 | b2 median %.2f, p90 %.2f, max %.2f "
                      "(drive median %.2f, max %.2f); alpha median %.4f, p90 %.4f, max %.3f; above 0.02 in %.1f %% |\n",
                      b2.median, b2.p90, b2.max, b2drive.median, b2drive.max, a.median, a.p90, a.max,
                      100.0 * shareAbove(alpha, 0.02));
        out << line;
    }
    {
        // The ring's open share is taken over blocks 0 to 10, while the energies and ring spread
        // in the same row cover only blocks 4 to 8.
        const auto ring = collect(tune, iris, irisRing);
        const Spread b0 = spreadOf(collect(tune, irisBass, band<0>)), r = spreadOf(collect(tune, irisBass, irisRing));
        const BeatLevels beats = beatLevels(tune, 0, 4, 8);
        const double kick = beats.peakP90, between = beats.between;
        std::snprintf(line, sizeof line,
                      "| iris ring clamp(0.1 b0 - 0.1) | b0 1..11 | blocks 4-8: b0 p10 %.2f median %.2f p90 %.2f max "
                      "%.2f, kicks %.2f, between %.2f; ring median %.3f max %.3f; blocks 0-10 above 0 in %.1f %% |\n",
                      b0.p10, b0.median, b0.p90, b0.max, kick, between, r.median, r.max, 100.0 * shareAbove(ring, 0.0));
        out << line;
    }
    {
        const auto detail = collect(tune, iris, irisDetail);
        const Spread b2 = spreadOf(collect(tune, iris, band<2>)), d = spreadOf(detail);
        std::snprintf(line, sizeof line,
                      "| iris d clamp(0.1 b2 - 0.1) | b2 1..11 | blocks 0-10: b2 median %.2f p90 %.2f max %.2f; d max "
                      "%.3f, above 0 in %.1f %% |\n",
                      b2.median, b2.p90, b2.max, d.max, 100.0 * shareAbove(detail, 0.0));
        out << line;
    }
    {
        const auto shell = collect(tune, sparkle, sparkleShell);
        const Spread b1 = spreadOf(collect(tune, sparkle, band<1>)), s = spreadOf(shell);
        // The share inside (0, 1) is the share above 0 minus the share that is saturated: 70 %
        // open with 10 % above 0.9999 gives 60 %. The limit sits just under 1 because the
        // comparison is strict and clamped values never exceed 1.
        std::snprintf(
            line, sizeof line,
            "| sparkle shell clamp(b1 - 0.25) | b1 0.25..1.25 | blocks 8-16: b1 p10 %.2f median %.2f p90 %.2f "
            "max %.2f; shell median %.3f max %.3f, inside (0, 1) in %.1f %% |\n",
            b1.p10, b1.median, b1.p90, b1.max, s.median, s.max,
            100.0 * (shareAbove(shell, 0.0) - shareAbove(shell, 0.9999)));
        out << line;
    }

    out << "\n| section (blocks) | LUFS | RMS dBFS | power below 120 Hz |\n|---|---|---|---|\n";
    struct Section {
        const char* name;
        double from, to;
    };
    // The sections overlap on purpose of detail, so their rows do not add up to the whole tune.
    const Section sections[] = {{"0-1 first block", 0, 1}, {"0-4 opening", 0, 4},       {"4-8 opening, bass", 4, 8},
                                {"8-16 build", 8, 16},     {"16-21 breakdown", 16, 21}, {"21-28 drive", 21, 28},
                                {"28-36 finale", 28, 36},  {"36-38 ending", 36, 38},    {"37-38 last block", 37, 38},
                                {"whole tune", 0, 38}};
    for (const Section& s : sections) {
        const Loudness l = loudnessOf(tune, s.from, s.to);
        std::snprintf(line, sizeof line, "| %s | %.1f | %.1f | %.0f %% |\n", s.name, l.lufs, l.rmsDb,
                      100.0 * l.lowShare);
        out << line;
    }
    std::snprintf(line, sizeof line,
                  "\nLast moment at or above -60 dBFS (400 ms RMS): block %.2f; above -40 dBFS: block %.2f\n",
                  lastAudibleBlock(tune, -60.0), lastAudibleBlock(tune, -40.0));
    out << line;
    return out.str();
}

bool plotBands(const Tune& tune, double fromBlock, double toBlock, const char* pngPath)
{
    constexpr int kWidth = 1600, kHeight = 600;
    std::vector<unsigned char> rgb(size_t(kWidth) * kHeight * 3, 16);
    // Drops points outside the picture, so the callers below need not clip energies above 100 or
    // lines at the edges.
    const auto put = [&rgb](int x, int y, unsigned char r, unsigned char g, unsigned char b) {
        if (x < 0 || x >= kWidth || y < 0 || y >= kHeight)
            return;
        unsigned char* p = &rgb[(size_t(y) * kWidth + size_t(x)) * 3];
        p[0] = r, p[1] = g, p[2] = b;
    };
    // Log scale from 0.01 (bottom) to 100 (top).
    const auto yOf = [](double v) { return int((1.0 - (std::log10(std::max(v, 0.01)) + 2.0) / 4.0) * (kHeight - 1)); };
    // Divides by the length of the range, so fromBlock and toBlock must differ.
    const auto xOf = [&](double block) { return int((block - fromBlock) / (toBlock - fromBlock) * (kWidth - 1)); };
    // Guide lines at the readers' limits: 0.25 opens the sparkle shell, 1 opens the iris, 2
    // saturates glow and grain, 11 saturates the iris.
    for (double level : {0.25, 1.0, 2.0, 11.0})
        for (int x = 0; x < kWidth; x += 2)
            put(x, yOf(level), 90, 90, 90);
    // Block boundaries; every fourth is a solid line, the others are dotted.
    for (int b = int(std::ceil(fromBlock)); b <= int(toBlock); ++b)
        for (int y = 0; y < kHeight; y += (b % 4 == 0 ? 1 : 3))
            put(xOf(b), y, 60, 60, 80);
    const unsigned char colours[4][3] = {{255, 90, 60}, {90, 220, 90}, {90, 150, 255}, {200, 200, 200}};
    for (const size_t n : framesIn(tune, fromBlock, toBlock)) {
        const double block = double(n) / tune.fps / blockSeconds();
        // Only bands 0 to 2 are drawn, the ones the readers use. Where points coincide the higher
        // band covers the lower.
        for (int band = 0; band < 3; ++band)
            put(xOf(block), yOf(tune.bands[n][size_t(band)]), colours[band][0], colours[band][1], colours[band][2]);
    }
    return writePngFile(pngPath, kWidth, kHeight, rgb.data());
}

} // namespace meter

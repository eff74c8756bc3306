// Band-limited rate conversion for streams whose rate differs from the mixing rate: each
// output frame is a Blackman-windowed sinc over the source frames around its own moment,
// with the cutoff at the lower of the two Nyquist frequencies. The kernel is tabulated once
// per stream at kPhases offsets and interpolated linearly between them.
#include "platform/sound/sound_internal.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kPhases = 256;
constexpr int kZeroCrossings = 16; // per side, at the cutoff
constexpr double kPi = 3.141592653589793;

} // namespace

bool resamplerInit(Resampler& r, int fromRate, int toRate)
{
    r.from = fromRate;
    r.to = toRate;
    // Just below the lower Nyquist, so the window's transition band stays under it.
    const double cutoff = 0.95 * std::min(1.0, double(toRate) / fromRate);
    r.cutoff = cutoff;
    r.half = int(std::ceil(kZeroCrossings / cutoff));
    r.phases = kPhases;
    const int width = 2 * r.half;
    try {
        r.taps.assign(size_t(kPhases + 1) * size_t(width), 0.0f);
    } catch (...) {
        return false;
    }
    // Row p holds the weights of source frames -half+1 .. half around a moment p/kPhases past
    // the frame at offset 0.
    for (int p = 0; p <= kPhases; ++p) {
        const double frac = double(p) / kPhases;
        double sum = 0.0;
        float* row = &r.taps[size_t(p) * size_t(width)];
        for (int j = 0; j < width; ++j) {
            const double x = double(j - r.half + 1) - frac; // source frames from the moment
            const double arg = kPi * cutoff * x;
            const double sinc = std::fabs(x) < 1e-12 ? 1.0 : std::sin(arg) / arg;
            const double w = x / r.half; // -1 .. 1 across the window
            const double blackman =
                std::fabs(w) >= 1.0 ? 0.0 : 0.42 + 0.5 * std::cos(kPi * w) + 0.08 * std::cos(2.0 * kPi * w);
            row[j] = float(cutoff * sinc * blackman);
            sum += row[j];
        }
        // Unity gain at 0 Hz for every phase, so a level carries over exactly.
        for (int j = 0; j < width; ++j)
            row[j] = float(row[j] / sum);
    }
    return true;
}

int64_t resamplerSourceFrame(const Resampler& r, int64_t outFrame)
{
    return outFrame * r.from / r.to;
}

void resamplerFrame(const Resampler& r, int64_t outFrame, const float* window, int64_t windowFirst, float* out)
{
    // The output frame's moment in source frames: whole part and fraction, exactly.
    const int64_t scaled = outFrame * r.from;
    const int64_t whole = scaled / r.to;
    const double frac = double(scaled % r.to) / r.to;
    const double position = frac * r.phases;
    const int phase = std::min(int(position), r.phases - 1);
    const float mix = float(position - phase);
    const int width = 2 * r.half;
    const float* a = &r.taps[size_t(phase) * size_t(width)];
    const float* b = a + width;
    float acc[kResampleChannels] = {};
    const float* src = window + (whole - r.half + 1 - windowFirst) * kResampleChannels;
    for (int j = 0; j < width; ++j) {
        const float w = a[j] + (b[j] - a[j]) * mix;
        for (int c = 0; c < kResampleChannels; ++c)
            acc[c] += w * src[j * kResampleChannels + c];
    }
    for (int c = 0; c < kResampleChannels; ++c)
        out[c] = acc[c];
}

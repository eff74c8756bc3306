// The stateful parts of the signal blocks: table set-up, envelope stages, filter
// coefficients, the delay and reverb lines and the limiter.
#include "tools/assetgen/synth.h"

#include <algorithm>
#include <array>

namespace synth
{

// Fills the shared sine table during static initialisation and holds the set-up and block loops
// that the header leaves out. Times in seconds become per-sample multipliers once, at start or
// init, so the sample loops only multiply and add. The delay and reverb need init before process,
// because their buffers are empty until then. Positions and filter memories persist between calls,
// so consecutive blocks join without a seam.
const std::array<float, kSineSize + 1> sineTable = [] {
    std::array<float, kSineSize + 1> t{};
    for (int i = 0; i <= kSineSize; ++i)
        t[i] = float(std::sin(2.0 * 3.141592653589793 * i / kSineSize));
    return t;
}();

namespace
{

float coefFor(float seconds)
{
    // After seconds * kRate multiplications a level has fallen to 1/e: 0.1 s is 4410 samples,
    // giving about 0.99977. Zero time gives 0, an immediate jump.
    return seconds <= 0.0f ? 0.0f : float(std::exp(-1.0 / (double(seconds) * kRate)));
}

} // namespace

float noteHz(float note)
{
    return float(440.0 * std::pow(2.0, (double(note) - 69.0) / 12.0));
}

void panGains(float pan, float& left, float& right)
{
    // Centre gives an angle of pi/4 and a gain of 1 on both sides; hard left gives 1.414 and 0.
    // The squares always sum to 2.
    const double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * 0.25 * 3.141592653589793;
    left = float(std::cos(angle) * 1.4142135623730951);
    right = float(std::sin(angle) * 1.4142135623730951);
}

void Envelope::start(const Adsr& shape, int gateSamples)
{
    stage = Attack;
    level = 0.0f;
    attackStep = shape.attack <= 0.0f ? 1.0f : 1.0f / (shape.attack * kRate);
    decayCoef = coefFor(shape.decay);
    sustain = shape.sustain;
    // The release time is the fall to -60 dB, so a long release still ends in bounded time.
    releaseCoef = shape.release <= 0.0f ? 0.0f : float(std::exp(std::log(0.001) / (double(shape.release) * kRate)));
    // next() only counts down a positive gate, so a gate of 0 would never reach Release and the
    // voice would never be done.
    gateLeft = std::max(gateSamples, 1);
}

void Decay::start(float tau, float from)
{
    level = from;
    coef = coefFor(tau);
}

void Delay::init(int samples, float feedbackGain, float damping)
{
    // process() reads a slot before checking for the wrap, so the line needs at least one.
    length = std::max(samples, 1);
    left.assign(length, 0.0f);
    right.assign(length, 0.0f);
    pos = 0;
    feedback = feedbackGain;
    damp = damping;
    lowL = lowR = 0.0f;
}

void Delay::process(const float* inL, const float* inR, float* outL, float* outR, int n)
{
    for (int i = 0; i < n; ++i) {
        const float l = left[pos], r = right[pos];
        outL[i] = l;
        outR[i] = r;
        // Ping-pong: each channel's echo is fed back into the other, so repeats alternate sides.
        lowL += (r - lowL) * (1.0f - damp);
        lowR += (l - lowR) * (1.0f - damp);
        // The slot was read above before being overwritten, which makes the delay exactly length
        // samples. Input enters unfiltered, so only the repeats lose level and highs.
        left[pos] = inL[i] + lowL * feedback;
        right[pos] = inR[i] + lowR * feedback;
        if (++pos == length)
            pos = 0;
    }
}

void Reverb::init(float roomSize, float damping)
{
    // Mutually prime line lengths at 44.1 kHz; the right channel is 23 samples longer.
    static constexpr int combLengths[kCombs] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static constexpr int passLengths[kAllpasses] = {556, 441, 341, 225};
    constexpr int spread = 23;
    for (int i = 0; i < kCombs; ++i) {
        combL[i] = Line{std::vector<float>(combLengths[i], 0.0f)};
        combR[i] = Line{std::vector<float>(combLengths[i] + spread, 0.0f)};
    }
    for (int i = 0; i < kAllpasses; ++i) {
        passL[i] = Line{std::vector<float>(passLengths[i], 0.0f)};
        passR[i] = Line{std::vector<float>(passLengths[i] + spread, 0.0f)};
    }
    // The range 0.7 to 0.98 stays below 1, so the tail dies away at any room size; 0.5 gives 0.84.
    feedback = 0.7f + 0.28f * std::clamp(roomSize, 0.0f, 1.0f);
    damp = std::clamp(damping, 0.0f, 1.0f) * 0.4f;
}

namespace
{

void combBlock(Reverb::Line& line, const float* in, float* sum, int n, float feedback, float damp)
{
    float* buffer = line.buffer.data();
    const int length = int(line.buffer.size());
    int pos = line.pos;
    float store = line.store;
    for (int i = 0; i < n; ++i) {
        const float out = buffer[pos];
        store = out * (1.0f - damp) + store * damp;
        buffer[pos] = in[i] + store * feedback;
        if (++pos == length)
            pos = 0;
        // Adds rather than assigns, since all the combs of a side share one output, which
        // process() clears first.
        sum[i] += out;
    }
    line.pos = pos;
    line.store = store;
}

void allpassBlock(Reverb::Line& line, float* io, int n)
{
    float* buffer = line.buffer.data();
    const int length = int(line.buffer.size());
    int pos = line.pos;
    for (int i = 0; i < n; ++i) {
        const float delayed = buffer[pos];
        // Must read io[i] before it is replaced below. A lone 1 comes out as -1, then 1 a line
        // length later, then 0.5.
        buffer[pos] = io[i] + delayed * 0.5f;
        if (++pos == length)
            pos = 0;
        io[i] = delayed - io[i];
    }
    line.pos = pos;
}

} // namespace

void Reverb::process(const float* inL, const float* inR, float* outL, float* outR, int n)
{
    // Both sides hear the same mono input; the small gain keeps eight combs' sum near unity.
    std::vector<float>& in = input;
    in.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        in[i] = (inL[i] + inR[i]) * 0.015f;
    std::fill(outL, outL + n, 0.0f);
    std::fill(outR, outR + n, 0.0f);
    for (int c = 0; c < kCombs; ++c) {
        combBlock(combL[c], in.data(), outL, n, feedback, damp);
        combBlock(combR[c], in.data(), outR, n, feedback, damp);
    }
    for (int a = 0; a < kAllpasses; ++a) {
        allpassBlock(passL[a], outL, n);
        allpassBlock(passR[a], outR, n);
    }
}

void Limiter::init(float ceilingLevel, float releaseSeconds)
{
    ceiling = ceilingLevel;
    envelope = 0.0f;
    releaseCoef = coefFor(releaseSeconds);
}

void Limiter::process(float& l, float& r)
{
    const float peak = std::max(std::fabs(l), std::fabs(r));
    // The envelope is never below the current peak, so the gain already fits the sample that
    // raised it: peak 1.78 with ceiling 0.89 gives 0.5 on both channels, keeping the stereo
    // balance.
    envelope = peak > envelope ? peak : envelope * releaseCoef + peak * (1.0f - releaseCoef);
    if (envelope > ceiling) {
        const float gain = ceiling / envelope;
        l *= gain;
        r *= gain;
    }
    l = softClip(l);
    r = softClip(r);
}

float softClip(float x)
{
    constexpr float knee = 0.9f, room = 1.0f - knee;
    const float a = std::fabs(x);
    if (a <= knee)
        return x;
    // Above the knee, a curve that leaves it with slope 1 and tends to 1 without reaching it.
    const float over = a - knee;
    // An input of 1.0 is 0.1 over the knee and gives 0.9 + 0.1 * 0.1 / 0.2 = 0.95.
    const float y = knee + room * over / (over + room);
    return x < 0.0f ? -y : y;
}

} // namespace synth

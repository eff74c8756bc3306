// The tune generator's signal blocks: band-limited oscillators, envelopes, a resonant
// state-variable filter, a stereo delay, a small reverb and a soft limiter. Every block is a
// plain record advanced one sample at a time; nothing here allocates per sample, reads a
// clock or draws from a shared random source, so a render is the same on every run.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace synth
{

constexpr int kRate = 44100;
constexpr float kTwoPi = 6.283185307179586f;

// Frequency in Hz of a MIDI note number (69 = A 440 Hz); fractions detune.
float noteHz(float note);

// Gains for an equal-power pan position from -1 (left) to 1 (right).
void panGains(float pan, float& left, float& right);

// White noise from a private xorshift state: the same seed gives the same sequence.
struct Noise {
    uint32_t state = 0x9E3779B9u;
    float next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(int32_t(state)) * (1.0f / 2147483648.0f);
    }
};

// Sine of a phase in turns through a 4096-entry table with linear interpolation; one extra
// entry at the end saves a wrap in the interpolation.
constexpr int kSineSize = 4096;
extern const std::array<float, kSineSize + 1> sineTable;

inline float sineTurns(float phase)
{
    const float x = (phase - std::floor(phase)) * float(kSineSize);
    int i = int(x);
    if (i >= kSineSize) // a phase just below 1 can round up to the table's end
        i = kSineSize - 1;
    const float f = x - float(i);
    return sineTable[i] + (sineTable[i + 1] - sineTable[i]) * f;
}

// Two-sample polynomial correction that removes most of the aliasing of a hard step.
inline float polyBlep(float t, float dt)
{
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

// A phase accumulator in turns; the shapes read it and advance() moves it one sample on.
struct Phase {
    float phase = 0.0f;
    float step = 0.0f; // turns per sample
    void setHz(float hz) { step = hz / float(kRate); }
    void advance()
    {
        phase += step;
        if (phase >= 1.0f)
            phase -= 1.0f;
    }
    float saw() const { return 2.0f * phase - 1.0f - polyBlep(phase, step); }
    float pulse(float width) const
    {
        // The falling edge's own phase. Taken as phase - width so that it sits just below 1
        // exactly when phase is just below width: adding 1 - width instead can round up to 1
        // there and put the correction on the wrong side of the edge.
        float shifted = phase - width;
        if (shifted < 0.0f)
            shifted += 1.0f;
        // Less the naive pulse's mean (2 width - 1), so a narrow pulse adds no DC.
        return (phase < width ? 2.0f - 2.0f * width : -2.0f * width) + polyBlep(phase, step) - polyBlep(shifted, step);
    }
    float triangle() const { return 4.0f * std::fabs(phase - 0.5f) - 1.0f; }
    float sine() const { return sineTurns(phase); }
};

// Attack (linear), decay (exponential towards the sustain level, its time constant in
// seconds), release after the gate closes (exponential, seconds to fall by 60 dB).
struct Adsr {
    float attack = 0.01f, decay = 0.1f, sustain = 1.0f, release = 0.2f;
};

struct Envelope {
    enum Stage : uint8_t { Attack, Decay, Release, Done };
    Stage stage = Attack;
    float level = 0.0f;
    float attackStep = 1.0f, decayCoef = 0.0f, sustain = 1.0f, releaseCoef = 0.0f;
    int gateLeft = 0; // samples until the release starts

    void start(const Adsr& shape, int gateSamples);
    bool done() const { return stage == Done; }
    float next()
    {
        if (gateLeft > 0 && --gateLeft == 0 && stage != Done)
            stage = Release;
        switch (stage) {
        case Attack:
            level += attackStep;
            if (level >= 1.0f) {
                level = 1.0f;
                stage = Decay;
            }
            break;
        case Decay:
            level = sustain + (level - sustain) * decayCoef;
            break;
        case Release:
            level *= releaseCoef;
            // -80 dB: inaudible under anything else, and the voice can be dropped.
            if (level < 1e-4f) {
                level = 0.0f;
                stage = Done;
            }
            break;
        case Done:
            break;
        }
        return level;
    }
};

// A level that falls by a factor e every tau seconds.
struct Decay {
    float level = 1.0f, coef = 1.0f;
    void start(float tau, float from = 1.0f);
    float next()
    {
        const float out = level;
        // Stop at -240 dB rather than creep into denormals, which are slow to compute.
        level = level > 1e-12f ? level * coef : 0.0f;
        return out;
    }
};

// Trapezoidal state-variable filter: low-pass, band-pass and high-pass outputs of one input,
// stable at any cutoff and resonance. Setting the cutoff costs a tan(), so callers set it at
// control rate, not every sample.
struct Filter {
    float g = 0.0f, k = 2.0f, a1 = 1.0f, a2 = 0.0f, a3 = 0.0f;
    float ic1 = 0.0f, ic2 = 0.0f;
    float low = 0.0f, band = 0.0f, high = 0.0f;

    // resonance 0 gives a gentle slope, towards 1 a sharp peak at the cutoff.
    void set(float hz, float resonance)
    {
        const float safe = hz < 10.0f ? 10.0f : (hz > 0.45f * kRate ? 0.45f * kRate : hz);
        g = std::tan(3.1415927f * safe / float(kRate));
        const float q = resonance < 0.0f ? 0.0f : (resonance > 1.0f ? 1.0f : resonance);
        k = 2.0f - 1.96f * q;
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    float process(float in)
    {
        const float v3 = in - ic2;
        const float v1 = a1 * ic1 + a2 * v3;
        const float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        low = v2;
        band = v1;
        high = in - k * v1 - v2;
        return low;
    }
};

// Stereo ping-pong delay with a damped feedback path.
struct Delay {
    std::vector<float> left, right;
    int length = 1, pos = 0;
    float feedback = 0.4f, damp = 0.3f;
    float lowL = 0.0f, lowR = 0.0f;

    void init(int samples, float feedbackGain, float damping);
    // n samples of input to n samples of echo; in and out may not overlap.
    void process(const float* inL, const float* inR, float* outL, float* outR, int n);
};

// A stereo reverb of parallel damped comb filters followed by series all-pass filters,
// the right channel's lines slightly longer than the left's so the two decorrelate.
struct Reverb {
    static constexpr int kCombs = 8;
    static constexpr int kAllpasses = 4;
    struct Line {
        std::vector<float> buffer;
        int pos = 0;
        float store = 0.0f;
    };
    Line combL[kCombs], combR[kCombs], passL[kAllpasses], passR[kAllpasses];
    float feedback = 0.84f, damp = 0.25f;
    std::vector<float> input; // the mono input of one block

    void init(float roomSize, float damping);
    // n samples at a time: each line runs over the whole block in turn, which keeps its
    // state in registers; out must hold n samples and may not overlap the input.
    void process(const float* inL, const float* inR, float* outL, float* outR, int n);
};

// Peak limiter: follows the larger channel's peak with an instant attack and a smooth
// release and scales both channels to keep under the ceiling.
struct Limiter {
    float ceiling = 0.89f;
    float envelope = 0.0f;
    float releaseCoef = 0.0f;
    void init(float ceilingLevel, float releaseSeconds);
    void process(float& l, float& r);
};

// One-pole high-pass at about 5 Hz: removes any DC the voices leave in the mix.
struct DcBlocker {
    float lastIn = 0.0f, lastOut = 0.0f;
    float process(float x)
    {
        lastOut = x - lastIn + 0.9993f * lastOut;
        lastIn = x;
        return lastOut;
    }
};

// A soft clip that is transparent below 0.9 and approaches but never reaches 1: the safety
// net behind the limiter, which already keeps peaks under its ceiling.
float softClip(float x);

} // namespace synth

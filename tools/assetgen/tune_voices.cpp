// The tune's instruments: how each kind of note sounds. A voice is set up once from its note
// and then advanced sample by sample; filters that follow an envelope are re-tuned every
// 16 samples, which is far faster than the ear follows and keeps tan() out of the inner loop.
#include "tools/assetgen/tune.h"

#include <algorithm>
#include <cmath>

namespace tune
{

using namespace synth;

namespace
{

constexpr int kControl = 16;

float seconds(int64_t frames)
{
    return float(frames) / float(kRate);
}

// How long after its gate a percussive voice is cut: its decays are long inaudible by then.
int tailFrames(Instrument instrument)
{
    switch (instrument) {
    case Instrument::Kick:
        return kRate * 6 / 10;
    case Instrument::Snare:
    case Instrument::Clap:
        return kRate / 2;
    case Instrument::HatClosed:
        return kRate / 8;
    case Instrument::HatOpen:
        return kRate * 6 / 10;
    case Instrument::Crash:
        return kRate * 4;
    case Instrument::Boom:
        return kRate * 3;
    case Instrument::Bell:
        return kRate * 5;
    default:
        return 0; // enveloped voices end when their release does
    }
}

// A smooth saturator close to tanh for |x| < 3, cheap enough for every sample.
float saturate(float x)
{
    x = std::clamp(x, -3.0f, 3.0f);
    return x * (27.0f + x * x) / (27.0f + 9.0f * x * x);
}

void renderKick(Voice& v, float* __restrict l, float* __restrict r, float* __restrict duck, int n)
{
    // decay: the body; decay2: the pitch sweep; decay3: the click; decay4: the side-chain.
    // The tone above its middle drives the body harder and louder: the opening's heartbeat,
    // which has to stand out of a quiet mix.
    const float hard = std::max(v.note.tone - 0.5f, 0.0f);
    const float drive = 1.8f + 6.0f * hard, level = v.note.velocity * (1.0f + 0.4f * hard);
    for (int i = 0; i < n; ++i, ++v.age) {
        // The pitch falls from a punchy 180 Hz to a 50 Hz body within the first 50 ms; the
        // click is high-passed noise, so it reads on small speakers as well.
        v.osc[0].setHz(50.0f + 40.0f * hard + 130.0f * v.decay2.next());
        const float body = v.osc[0].sine();
        v.osc[0].advance();
        v.filterL.process(v.noiseL.next());
        const float click = v.filterL.high * v.decay3.next() * 0.6f;
        const float s = (saturate(drive * body * v.decay.next()) + click) * level;
        l[i] += s * v.gainL;
        r[i] += s * v.gainR;
        duck[i] = std::max(duck[i], v.decay4.next());
    }
}

void renderSnare(Voice& v, float* __restrict l, float* __restrict r, int n)
{
    for (int i = 0; i < n; ++i, ++v.age) {
        if (v.age % kControl == 0)
            v.filterL.set(2400.0f + 1800.0f * v.note.tone, 0.25f);
        const float t = seconds(v.age);
        v.osc[0].setHz(180.0f + 60.0f * std::exp(-t / 0.01f));
        const float tone = v.osc[0].sine() * v.decay.next() * 0.55f;
        v.osc[0].advance();
        v.filterL.process(v.noiseL.next());
        const float rattle = (v.filterL.band * 1.4f + v.filterL.high * 0.9f) * v.decay2.next();
        const float s = (tone + rattle) * v.note.velocity;
        l[i] += s * v.gainL;
        r[i] += s * v.gainR;
    }
}

void renderClap(Voice& v, float* __restrict l, float* __restrict r, int n)
{
    for (int i = 0; i < n; ++i, ++v.age) {
        if (v.age == 0)
            v.filterL.set(1300.0f + 600.0f * v.note.tone, 0.35f);
        const float t = seconds(v.age);
        // Three quick slaps 11 ms apart, then the room's tail.
        const float slap = std::fmod(t, 0.011f);
        const float burst = t < 0.033f ? std::exp(-slap / 0.003f) : 0.0f;
        const float env = std::max(burst, t >= 0.022f ? std::exp(-(t - 0.022f) / 0.09f) * 0.8f : 0.0f);
        v.filterL.process(v.noiseL.next());
        const float s = v.filterL.band * 2.2f * env * v.note.velocity;
        l[i] += s * v.gainL;
        r[i] += s * v.gainR;
    }
}

void renderNoiseHit(Voice& v, float* __restrict l, float* __restrict r, int n)
{
    // Hats and crashes: high-passed noise, a separate generator per side for width. Hats
    // add a cluster of six detuned squares whose upper partials give the metallic shimmer.
    const bool metallic = v.note.instrument != Instrument::Crash;
    for (int i = 0; i < n; ++i, ++v.age) {
        const float env = v.decay.next() * v.note.velocity;
        float metal = 0.0f;
        if (metallic) {
            for (int k = 0; k < 6; ++k) {
                metal += v.osc[k].pulse(0.5f);
                v.osc[k].advance();
            }
            metal *= 0.35f;
        }
        v.filterL.process(v.noiseL.next() + metal);
        v.filterR.process(v.noiseR.next() + metal);
        l[i] += v.filterL.high * env * v.gainL;
        r[i] += v.filterR.high * env * v.gainR;
    }
}

void renderBoom(Voice& v, float* __restrict l, float* __restrict r, int n)
{
    for (int i = 0; i < n; ++i, ++v.age) {
        const float t = seconds(v.age);
        v.osc[0].setHz(38.0f + 30.0f * std::exp(-t / 0.08f));
        const float body = v.osc[0].sine() * v.decay.next();
        v.osc[0].advance();
        v.filterL.process(v.noiseL.next());
        const float rumble = v.filterL.low * v.decay2.next() * 0.6f;
        const float s = (body + rumble) * v.note.velocity;
        l[i] += s * v.gainL;
        r[i] += s * v.gainR;
    }
}

void renderRiser(Voice& v, float* __restrict l, float* __restrict r, int n)
{
    const float length = float(std::max(v.note.length, 1));
    for (int i = 0; i < n; ++i, ++v.age) {
        const float x = std::min(float(v.age) / length, 1.0f);
        if (v.age % kControl == 0) {
            const float hz = 250.0f * std::pow(32.0f, x);
            v.filterL.set(hz, 0.55f);
            v.filterR.set(hz * 1.06f, 0.55f);
        }
        // Swells towards the end and stops dead on the downbeat it leads into.
        const float env = v.age < v.note.length ? x * x * v.note.velocity : 0.0f;
        v.filterL.process(v.noiseL.next());
        v.filterR.process(v.noiseR.next());
        l[i] += v.filterL.band * env * v.gainL;
        r[i] += v.filterR.band * env * v.gainR;
    }
    if (v.age >= v.note.length)
        v.finished = true;
}

void renderBass(Voice& v, float* __restrict l, float* __restrict r, int n)
{
    const float base = 300.0f + 1800.0f * v.note.tone;
    for (int i = 0; i < n; ++i, ++v.age) {
        if (v.age % kControl == 0)
            v.filterL.set(base + 3200.0f * v.note.tone * v.decay.level, 0.5f);
        v.decay.next();
        const float raw = v.osc[0].saw() * 0.6f + v.osc[1].pulse(0.5f) * 0.4f;
        const float sub = v.osc[2].sine() * 0.25f;
        for (Phase& p : v.osc)
            p.advance();
        const float s = (v.filterL.process(raw) + sub) * v.amp.next() * v.note.velocity;
        l[i] += s * v.gainL;
        r[i] += s * v.gainR;
    }
    v.finished = v.amp.done();
}

void renderSubBass(Voice& v, float* __restrict l, float* __restrict r, int n)
{
    for (int i = 0; i < n; ++i, ++v.age) {
        const float raw = v.osc[0].sine() + v.osc[1].triangle() * 0.45f;
        for (Phase& p : v.osc)
            p.advance();
        const float s = raw * v.amp.next() * v.note.velocity;
        l[i] += s * v.gainL;
        r[i] += s * v.gainR;
    }
    v.finished = v.amp.done();
}

void renderPad(Voice& v, float* __restrict l, float* __restrict r, int n)
{
    // Two saws per chord tone, detuned apart, one for each side; each side's sum goes
    // through its own filter, whose cutoff breathes with a slow sine.
    const float base = 400.0f + 5200.0f * v.note.tone * v.note.tone;
    int tones = 1;
    while (tones < 4 && v.note.chord[tones - 1] != 0.0f)
        ++tones;
    const float level = 1.0f / std::sqrt(float(tones));
    for (int i = 0; i < n; ++i, ++v.age) {
        if (v.age % kControl == 0) {
            const float sway = 1.0f + 0.25f * v.lfo.sine();
            v.filterL.set(base * sway, 0.2f);
            v.filterR.set(base * (2.0f - sway), 0.2f);
        }
        v.lfo.advance();
        float a = 0.0f, b = 0.0f;
        for (int k = 0; k < tones; ++k) {
            a += v.osc[2 * k].saw();
            b += v.osc[2 * k + 1].saw();
            v.osc[2 * k].advance();
            v.osc[2 * k + 1].advance();
        }
        const float env = v.amp.next() * v.note.velocity * level;
        l[i] += v.filterL.process(a) * env * v.gainL;
        r[i] += v.filterR.process(b) * env * v.gainR;
    }
    v.finished = v.amp.done();
}

void renderLead(Voice& v, float* __restrict l, float* __restrict r, int n)
{
    const float hz = noteHz(v.note.pitch);
    for (int i = 0; i < n; ++i, ++v.age) {
        const float t = seconds(v.age);
        if (v.age % kControl == 0) {
            // Vibrato fades in after a quarter second, as a player would lean into a note.
            const float depth = std::clamp((t - 0.25f) * 2.0f, 0.0f, 1.0f) * 0.004f;
            const float wobble = 1.0f + depth * v.lfo.sine();
            v.osc[0].setHz(hz * wobble);
            v.osc[1].setHz(hz * 1.004f * wobble);
            v.filterL.set(1200.0f + 4200.0f * v.note.tone + 2400.0f * v.decay.level, 0.3f);
        }
        v.lfo.advance();
        v.decay.next();
        const float raw = v.osc[0].saw() * 0.55f + v.osc[1].pulse(0.3f) * 0.45f;
        v.osc[0].advance();
        v.osc[1].advance();
        const float s = v.filterL.process(raw) * v.amp.next() * v.note.velocity;
        l[i] += s * v.gainL;
        r[i] += s * v.gainR;
    }
    v.finished = v.amp.done();
}

void renderArp(Voice& v, float* __restrict l, float* __restrict r, int n)
{
    for (int i = 0; i < n; ++i, ++v.age) {
        if (v.age % kControl == 0)
            v.filterL.set(300.0f + 4200.0f * v.note.tone * v.decay.level, 0.4f);
        const float raw = v.osc[0].pulse(0.5f) * 0.5f + v.osc[1].saw() * 0.5f;
        v.osc[0].advance();
        v.osc[1].advance();
        const float s = v.filterL.process(raw) * v.amp.next() * v.note.velocity;
        v.decay.next();
        l[i] += s * v.gainL;
        r[i] += s * v.gainR;
    }
    v.finished = v.amp.done();
}

void renderBell(Voice& v, float* __restrict l, float* __restrict r, int n)
{
    // Two-operator FM with an inharmonic 3.5 ratio; the brightness fades faster than the tone.
    for (int i = 0; i < n; ++i, ++v.age) {
        const float index = 1.2f * v.decay2.next();
        const float s = sineTurns(v.osc[0].phase + index * v.osc[1].sine()) * v.decay.next() * v.note.velocity;
        v.osc[0].advance();
        v.osc[1].advance();
        l[i] += s * v.gainL;
        r[i] += s * v.gainR;
    }
}

} // namespace

void voiceStart(Voice& v, const Note& note)
{
    v = Voice{};
    v.note = note;
    panGains(note.pan, v.gainL, v.gainR);
    // Seeds from the note itself, so a note sounds the same whichever voice plays it.
    const uint32_t seed = uint32_t(note.start * 2654435761u) ^ (uint32_t(note.instrument) << 24) ^ 0x5bd1e995u;
    v.noiseL.state = seed | 1u;
    v.noiseR.state = (seed * 747796405u + 2891336453u) | 1u;
    const float hz = noteHz(note.pitch);
    switch (note.instrument) {
    case Instrument::Kick:
        // The heartbeat (a tone above the middle) is shorter: knock rather than boom.
        v.decay.start(0.11f - 0.08f * std::max(note.tone - 0.5f, 0.0f));
        v.decay2.start(0.028f);
        v.decay3.start(0.006f);
        v.filterL.set(2500.0f, 0.2f);
        v.decay4.start(0.11f, note.velocity * 0.7f);
        break;
    case Instrument::Snare:
        v.decay.start(0.05f);
        v.decay2.start(0.13f);
        break;
    case Instrument::Clap:
        break;
    case Instrument::HatClosed:
    case Instrument::HatOpen: {
        // Six squares at the inharmonic ratios of the classic analogue hat circuit.
        static constexpr float metal[6] = {205.3f, 304.4f, 369.6f, 522.7f, 540.0f, 800.0f};
        for (int k = 0; k < 6; ++k)
            v.osc[k].setHz(metal[k] * 1.7f);
        const bool open = note.instrument == Instrument::HatOpen;
        v.decay.start(open ? 0.17f : 0.03f);
        v.filterL.set((open ? 3600.0f : 3800.0f) + 3000.0f * note.tone, open ? 0.25f : 0.2f);
        v.filterR = v.filterL;
        break;
    }
    case Instrument::Crash:
        v.decay.start(0.9f);
        v.filterL.set(2400.0f + 2000.0f * note.tone, 0.1f);
        v.filterR = v.filterL;
        break;
    case Instrument::Boom:
        v.decay.start(0.7f);
        v.decay2.start(0.35f);
        v.filterL.set(180.0f, 0.3f);
        break;
    case Instrument::Riser:
        break;
    case Instrument::Bass:
        v.osc[0].setHz(hz);
        v.osc[1].setHz(hz * 1.003f);
        v.osc[2].setHz(hz * 0.5f);
        v.decay.start(0.09f);
        v.amp.start(Adsr{0.003f, 0.25f, 0.7f, 0.12f}, note.length);
        break;
    case Instrument::SubBass:
        v.osc[0].setHz(hz);
        v.osc[1].setHz(hz * 2.0f);
        v.amp.start(Adsr{0.3f, 1.0f, 0.8f, 1.5f}, note.length);
        break;
    case Instrument::Pad:
    case Instrument::Stab:
        for (int k = 0; k < 4; ++k) {
            const float tone = k == 0 ? hz : noteHz(note.pitch + note.chord[k - 1]);
            v.osc[2 * k].setHz(tone * 0.9965f);
            v.osc[2 * k + 1].setHz(tone * 1.0035f);
            // Start the saws apart so the chord does not open with one phase-aligned click.
            v.osc[2 * k].phase = 0.13f + 0.21f * float(k);
            v.osc[2 * k + 1].phase = 0.57f + 0.17f * float(k);
            v.osc[2 * k + 1].phase -= std::floor(v.osc[2 * k + 1].phase);
        }
        v.lfo.setHz(0.11f + 0.01f * float(int(note.pitch) % 5));
        if (note.instrument == Instrument::Pad)
            v.amp.start(Adsr{0.9f, 1.5f, 0.85f, 2.0f}, note.length);
        else
            v.amp.start(Adsr{0.004f, 0.18f, 0.35f, 0.4f}, note.length);
        break;
    case Instrument::Lead:
        v.osc[0].setHz(hz);
        v.osc[1].setHz(hz * 1.004f);
        v.lfo.setHz(5.5f);
        v.decay.start(0.18f);
        v.amp.start(Adsr{0.008f, 0.4f, 0.75f, 0.5f}, note.length);
        break;
    case Instrument::Arp:
        v.osc[0].setHz(hz);
        v.osc[1].setHz(hz * 2.001f);
        v.decay.start(0.11f);
        v.amp.start(Adsr{0.002f, 0.16f, 0.0f, 0.25f}, note.length);
        break;
    case Instrument::Bell:
        v.osc[0].setHz(hz);
        v.osc[1].setHz(hz * 3.5f);
        v.decay.start(1.3f);
        v.decay2.start(0.35f);
        break;
    case Instrument::Count:
        v.finished = true;
        break;
    }
}

void voiceRender(Voice& voice, float* l, float* r, float* duck, int n)
{
    if (voice.finished)
        return;
    // Work on a copy whose address never escapes, so the compiler can keep the oscillator
    // and filter state in registers instead of storing it back after every sample.
    Voice v = voice;
    switch (v.note.instrument) {
    case Instrument::Kick:
        renderKick(v, l, r, duck, n);
        break;
    case Instrument::Snare:
        renderSnare(v, l, r, n);
        break;
    case Instrument::Clap:
        renderClap(v, l, r, n);
        break;
    case Instrument::HatClosed:
    case Instrument::HatOpen:
    case Instrument::Crash:
        renderNoiseHit(v, l, r, n);
        break;
    case Instrument::Boom:
        renderBoom(v, l, r, n);
        break;
    case Instrument::Riser:
        renderRiser(v, l, r, n);
        break;
    case Instrument::Bass:
        renderBass(v, l, r, n);
        break;
    case Instrument::SubBass:
        renderSubBass(v, l, r, n);
        break;
    case Instrument::Pad:
    case Instrument::Stab:
        renderPad(v, l, r, n);
        break;
    case Instrument::Lead:
        renderLead(v, l, r, n);
        break;
    case Instrument::Arp:
        renderArp(v, l, r, n);
        break;
    case Instrument::Bell:
        renderBell(v, l, r, n);
        break;
    case Instrument::Count:
        v.finished = true;
        break;
    }
    const int tail = tailFrames(v.note.instrument);
    if (tail > 0 && v.age >= int64_t(v.note.length) + tail)
        v.finished = true;
    voice = v;
}

const Route& routeOf(Instrument instrument)
{
    // drums, gain, delay send, reverb send
    static constexpr Route routes[int(Instrument::Count)] = {
        {true, 0.55f, 0.00f, 0.02f},  // Kick
        {true, 0.75f, 0.00f, 0.20f},  // Snare
        {true, 0.65f, 0.05f, 0.25f},  // Clap
        {true, 0.40f, 0.00f, 0.04f},  // HatClosed
        {true, 0.26f, 0.00f, 0.08f},  // HatOpen
        {true, 0.20f, 0.00f, 0.30f},  // Crash
        {true, 0.30f, 0.00f, 0.25f},  // Boom
        {true, 0.28f, 0.10f, 0.40f},  // Riser
        {false, 0.26f, 0.00f, 0.00f}, // Bass
        {false, 0.20f, 0.00f, 0.05f}, // SubBass
        {false, 0.13f, 0.05f, 0.35f}, // Pad
        {false, 0.24f, 0.20f, 0.20f}, // Stab
        {false, 0.26f, 0.28f, 0.25f}, // Lead
        {false, 0.16f, 0.35f, 0.25f}, // Arp
        {false, 0.14f, 0.30f, 0.45f}, // Bell
    };
    return routes[int(instrument)];
}

} // namespace tune

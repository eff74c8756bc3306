// The composition: A minor at 130 BPM, 38 blocks of four bars. The sections follow the
// pictures: a hushed opening with an accent at every block boundary (0-8), the build (8-16),
// a breakdown without kick (16-21), the drive (21-28), the finale a whole tone higher (28-36)
// and the last chord fading out (36-38). Small variations come from a fixed-seed generator.
#include "tools/assetgen/tune.h"

#include <algorithm>

namespace tune
{

namespace
{

// The last chord rings from block 36 almost to block 38, where the demo ends.
constexpr double kLastChordBeats = 30.0;

struct Chord {
    int bass;
    int tones[3];
};

// i - VI - III - VII, and for the breakdown VI - VII - i - v.
constexpr Chord kMain[4] = {{45, {57, 60, 64}}, {41, {57, 60, 65}}, {48, {55, 60, 64}}, {43, {55, 59, 62}}};
constexpr Chord kBreak[4] = {{41, {57, 60, 65}}, {43, {55, 59, 62}}, {45, {57, 60, 64}}, {40, {55, 59, 64}}};

struct Phrase {
    double beat, length;
    int pitch;
};

// The lead's question and answer, one block each.
constexpr Phrase kMotifA[] = {{0, 1.5, 76},   {1.5, 0.5, 72}, {2, 1, 74},  {3, 1, 76},   {4, 1.5, 77},
                              {5.5, 0.5, 76}, {6, 1, 72},     {7, 1, 69},  {8, 1.5, 79}, {9.5, 0.5, 76},
                              {10, 1, 72},    {11, 1, 76},    {12, 2, 74}, {14, 1, 71},  {15, 1, 74}};
constexpr Phrase kMotifB[] = {{0, 1, 81},  {1, 0.5, 79}, {1.5, 1.5, 76}, {3, 1, 72},  {4, 1, 69},
                              {5, 1, 72},  {6, 1.5, 77}, {7.5, 0.5, 76}, {8, 1, 76},  {9, 1, 74},
                              {10, 1, 72}, {11, 1, 67},  {12, 1, 71},    {13, 1, 74}, {14, 2, 79}};
// The breakdown's slow line over VI - VII - i - v.
constexpr Phrase kLong[] = {{0, 3, 69}, {3, 1, 72}, {4, 2, 71}, {6, 2, 74}, {8, 3, 72}, {11, 1, 76}, {12, 4, 71}};

struct Score {
    std::vector<Note> notes;
    synth::Noise random{0x0B5E55EDu};

    float jitter(float amount) { return amount * random.next(); }

    void add(double beat, double lengthBeats, Instrument instrument, float pitch, float velocity, float pan = 0.0f,
             float tone = 0.5f)
    {
        Note n;
        n.start = beatFrame(beat);
        n.length = int32_t(std::max<int64_t>(1, beatFrame(beat + lengthBeats) - n.start));
        n.instrument = instrument;
        n.pitch = pitch;
        n.velocity = std::clamp(velocity, 0.0f, 1.0f);
        n.pan = pan;
        n.tone = std::clamp(tone, 0.0f, 1.0f);
        notes.push_back(n);
    }

    // The chord's three tones in one voice, with the root an octave down added on request.
    void addChord(double beat, double lengthBeats, Instrument instrument, const Chord& chord, int key, float velocity,
                  float tone, bool withLowRoot)
    {
        const int lowest = withLowRoot ? chord.tones[0] - 12 : chord.tones[0];
        add(beat, lengthBeats, instrument, float(lowest + key), velocity, 0.0f, tone);
        Note& n = notes.back();
        int k = 0;
        for (int i = withLowRoot ? 0 : 1; i < 3; ++i)
            n.chord[k++] = float(chord.tones[i] - lowest);
    }
};

float ramp(double x, double from, double to)
{
    return float(std::clamp((x - from) / (to - from), 0.0, 1.0));
}

void addPhrase(Score& s, double at, const Phrase* phrase, size_t count, int key, float velocity, float tone,
               Instrument instrument = Instrument::Lead, int octave = 0)
{
    for (size_t i = 0; i < count; ++i)
        s.add(at + phrase[i].beat, phrase[i].length * 0.92, instrument, float(phrase[i].pitch + key + octave),
              velocity + s.jitter(0.04f), 0.1f, tone);
}

// A sixteenth-note arpeggio over one bar: up through the chord and back, an octave above.
void addArp(Score& s, double bar, const Chord& chord, int key, float velocity, float tone)
{
    static constexpr int order[8] = {0, 1, 2, 3, 2, 1, 3, 1};
    for (int i = 0; i < 16; ++i) {
        const int step = order[i % 8];
        const int pitch = (step == 3 ? chord.tones[0] + 12 : chord.tones[step]) + 12 + key;
        s.add(bar + i * 0.25, 0.2, Instrument::Arp, float(pitch), velocity * (i % 4 == 0 ? 1.0f : 0.75f),
              (i % 2 ? 0.45f : -0.45f), tone + s.jitter(0.05f));
    }
}

void addRoll(Score& s, double from, double beats, float velocity)
{
    // Sixteenths that turn into thirty-seconds for the last beat, swelling into the downbeat.
    for (double t = 0; t < beats - 1e-9; t += (t < beats - 1.0 ? 0.25 : 0.125))
        s.add(from + t, 0.1, Instrument::Snare, 0, velocity * (0.35f + 0.65f * float(t / beats)), s.jitter(0.2f),
              float(t / beats));
}

void addDrums(Score& s, int b, double B)
{
    const bool build = b >= 8 && b < 16, drive = b >= 21 && b < 28, finale = b >= 28 && b < 36;
    for (int beat = 0; beat < 16; ++beat) {
        const double at = B + beat;
        const int bar = beat / 4, inBar = beat % 4;

        // Kick: a heartbeat in the opening, four to the floor from the build on.
        bool kick = false;
        float kickVel = 0.95f, kickTone = 0.5f;
        if (b >= 4 && b < 6)
            kick = inBar == 0, kickVel = 1.0f, kickTone = 1.0f;
        else if (b >= 6 && b < 8)
            kick = inBar % 2 == 0 || (b == 7 && bar == 3), kickVel = 1.0f, kickTone = 0.9f;
        else if (build || drive || finale)
            kick = !((b == 15 || b == 27) && bar == 3 && inBar > 0);
        else if (b == 19)
            kick = inBar % 2 == 0, kickVel = 0.85f;
        else if (b == 20)
            kick = bar < 3;
        else if (b == 36)
            kick = beat == 0;
        if (kick)
            s.add(at, 0.5, Instrument::Kick, 0, kickVel + s.jitter(0.03f), 0.0f, kickTone);

        // Snare and clap on two and four.
        const bool backbeat = inBar % 2 == 1;
        const bool rolling = (b == 15 || b == 20 || b == 27) && bar == 3;
        if (backbeat && !rolling) {
            if ((b >= 10 && b < 16) || drive || finale || (b == 20 && bar < 3))
                s.add(at, 0.25, Instrument::Clap, 0, 0.8f + s.jitter(0.05f), 0.1f, 0.5f);
            if ((b >= 12 && b < 16) || drive || (finale && b < 34))
                s.add(at, 0.25, Instrument::Snare, 0, 0.85f + s.jitter(0.05f), -0.05f, 0.6f);
        }

        // Hats: offbeat eighths from block 6, sixteenths in the build's second half and after.
        const bool hats = (b >= 6 && b < 16) || b == 19 || b == 20 || drive || finale;
        if (hats) {
            const bool sixteenths = (b >= 12 && b < 16) || drive || finale;
            for (int q = 0; q < 4; ++q) {
                const bool offbeat = q == 2;
                if (!offbeat && !(sixteenths && q != 0))
                    continue;
                const float vel = (offbeat ? 0.8f : 0.45f) * (b < 8 ? 0.5f : 1.0f) + s.jitter(0.08f);
                const bool open = offbeat && (drive || finale || b >= 14) && b < 36;
                s.add(at + q * 0.25, open ? 0.5 : 0.1, open ? Instrument::HatOpen : Instrument::HatClosed, 0, vel,
                      0.3f + s.jitter(0.1f), 0.4f + 0.4f * ramp(b, 8, 28));
            }
        }
    }
    if (b == 7)
        addRoll(s, B + 12, 4, 0.5f);
    if (b == 15 || b == 20 || b == 27)
        addRoll(s, B + 12, 4, 0.9f);
}

void addBass(Score& s, int b, double B, int bar, const Chord& chord, int key)
{
    const double at = B + bar * 4;
    const float root = float(chord.bass + key);
    if (b < 4)
        return; // the opening's first half has no bass at all
    if (b < 8 || (b >= 16 && b < 19)) {
        s.add(at, 3.8, Instrument::SubBass, root - 12, b < 8 ? 0.15f + 0.03f * (b - 4) : 0.7f);
        return;
    }
    if (b == 36) {
        if (bar == 0)
            s.add(at, kLastChordBeats, Instrument::SubBass, root - 12, 0.45f);
        return;
    }
    const bool rolling = (b >= 12 && b < 16) || (b >= 21 && b < 35);
    const float tone =
        b < 16 ? 0.2f + 0.35f * ramp(b + bar * 0.25, 8, 16) : 0.3f + 0.12f * bar + (b >= 28 ? 0.1f : 0.0f);
    for (int beat = 0; beat < 4; ++beat) {
        if ((b == 15 || b == 27) && bar == 3 && beat > 0)
            break; // out of the way of the snare roll
        if (rolling) {
            // Rolling sixteenths that leave the kick's own sixteenth free.
            static constexpr int lift[3] = {0, 12, 0};
            for (int q = 1; q < 4; ++q)
                s.add(at + beat + q * 0.25, 0.2, Instrument::Bass, root + float(lift[q - 1]),
                      (q == 2 ? 0.95f : 0.8f) + s.jitter(0.04f), 0.0f, tone);
        } else {
            s.add(at + beat + 0.5, 0.4, Instrument::Bass, root + (beat == 3 ? 12.0f : 0.0f), 0.9f, 0.0f, tone);
        }
    }
}

void addMusic(Score& s, int b, double B, int key)
{
    const bool breakdown = b >= 16 && b < 21;
    const Chord* progression = breakdown ? kBreak : kMain;

    for (int bar = 0; bar < 4; ++bar) {
        const double at = B + bar * 4;
        const Chord& chord = b == 36 ? kMain[0] : progression[bar];
        const double progress = b + bar * 0.25;

        // Pads: a chord every bar; the opening's filter opens along with the swell.
        float padTone = 0.55f, padVel = 0.8f;
        if (b < 8)
            padTone = 0.4f + 0.25f * float(progress / 8.0), padVel = 0.9f + 0.1f * float(progress / 8.0);
        else if (b < 16)
            padTone = 0.55f + 0.3f * ramp(progress, 8, 16), padVel = 0.85f;
        else if (breakdown)
            padTone = 0.6f, padVel = 1.0f;
        else if (b < 28)
            padTone = 0.5f, padVel = 0.7f;
        else if (b < 36)
            padTone = 0.7f, padVel = 0.75f;
        if (b < 36 || bar == 0) {
            const double length = b == 36 ? kLastChordBeats : 4.0;
            // The opening's first blocks and the last chord add the root an octave down.
            s.addChord(at, length, Instrument::Pad, chord, key, padVel, padTone, b == 36 || b < 4);
        }

        addBass(s, b, B, bar, chord, key);

        // Arpeggios from the logo on, quieter under the lead, absent in the drive.
        if ((b >= 2 && b < 21) || (b >= 28 && b < 36)) {
            const float vel = b < 8 ? 0.3f + 0.5f * float(progress / 8.0) : (breakdown ? 0.8f : 0.55f);
            const float tone = b < 8 ? 0.2f + 0.5f * float(progress / 8.0) : 0.5f + 0.3f * float(bar) / 3.0f;
            addArp(s, at, chord, key, vel, tone);
        }

        // Finale: off-beat chord stabs.
        if (b >= 28 && b < 34)
            for (int beat = 0; beat < 4; ++beat)
                s.addChord(at + beat + 0.5, 0.3, Instrument::Stab, chord, key + 12, 0.7f, 0.65f, false);
    }

    // The lead sings question and answer in the build, the drive and the finale.
    if ((b >= 12 && b < 16) || (b >= 21 && b < 36)) {
        const bool answer = b % 2 == 1;
        const Phrase* motif = answer ? kMotifB : kMotifA;
        const size_t count = answer ? std::size(kMotifB) : std::size(kMotifA);
        const float tone = b < 16 ? 0.3f : (b < 28 ? 0.45f : 0.6f);
        addPhrase(s, B, motif, count, key, 0.85f, tone);
        if (b >= 28) // the finale doubles it an octave up, softly
            addPhrase(s, B, motif, count, key, 0.35f, tone, Instrument::Lead, 12);
    }
    if (breakdown && b < 20) {
        addPhrase(s, B, kLong, std::size(kLong), key, 0.7f, 0.25f);
        addPhrase(s, B, kLong, std::size(kLong), key, 0.5f, 0.5f, Instrument::Bell, 12);
    }
}

void addAccents(Score& s, int b, double B, int key)
{
    // The opening marks every block boundary: a swell into it, an impact and a chime on it,
    // in time with the picture's blinks.
    if (b >= 1 && b <= 8) {
        s.add(B - 2, 2, Instrument::Riser, 0, 0.35f + 0.05f * b, 0.0f, 0.5f);
        s.add(B, 1, Instrument::Boom, 0, 0.55f + 0.05f * b);
        s.add(B, 1, Instrument::Bell, float(kMain[0].tones[2] + 12 + key), 0.6f, 0.3f);
        s.add(B, 1, Instrument::Bell, float(kMain[0].tones[0] + 24 + key), 0.35f, -0.3f);
    }
    if (b == 0) { // chimes as the eye starts to open
        s.add(B, 1, Instrument::Bell, float(kMain[0].tones[2] + 12 + key), 0.7f, 0.3f);
        s.add(B + 8, 1, Instrument::Bell, float(kMain[0].tones[0] + 24 + key), 0.5f, -0.3f);
    }
    if (b == 16 || b == 21 || b == 28 || b == 36)
        s.add(B, 1, Instrument::Boom, 0, 0.9f);
    if (b == 8 || b == 12 || b == 21 || b == 24 || b == 28 || b == 32 || b == 36)
        s.add(B, 4, Instrument::Crash, 0, 0.9f, -0.2f, 0.6f);
    if (b == 16)
        s.add(B, 4, Instrument::Crash, 0, 0.7f, 0.2f, 0.3f);
    // Long rises into the big arrivals.
    if (b == 16 || b == 21 || b == 28)
        s.add(B - 8, 8, Instrument::Riser, 0, 0.9f);
    if (b == 36) {
        s.add(B, 1, Instrument::Bell, float(kMain[0].tones[2] + 12 + key), 0.6f, 0.3f);
        s.add(B + 8, 1, Instrument::Bell, float(kMain[0].tones[0] + 24 + key), 0.4f, -0.3f);
        s.add(B + 16, 1, Instrument::Bell, float(kMain[0].tones[2] + 12 + key), 0.35f, 0.3f);
        s.add(B + 24, 1, Instrument::Bell, float(kMain[0].tones[0] + 24 + key), 0.3f, -0.3f);
    }
}

} // namespace

std::vector<Note> composeTune()
{
    Score s;
    s.notes.reserve(20000);
    for (int b = 0; b <= 36; ++b) {
        const double B = b * double(kBeatsPerBlock);
        const int key = b >= 28 ? 2 : 0; // the finale lifts by a whole tone, to B minor
        addDrums(s, b, B);
        addMusic(s, b, B, key);
        addAccents(s, b, B, key);
    }
    std::stable_sort(s.notes.begin(), s.notes.end(), [](const Note& a, const Note& b) { return a.start < b.start; });
    return s.notes;
}

} // namespace tune

// The tune: its time grid, the score's note record, the voices that play the notes and the
// renderer that mixes them into stereo. The composition itself lives in tune_score.cpp, the
// instruments in tune_voices.cpp, the mix in tune_render.cpp and the Ogg writer in tune_ogg.cpp.
#pragma once

#include "tools/assetgen/synth.h"

#include <cstdint>
#include <vector>

namespace tune
{

constexpr double kBpm = 130.0;
constexpr int kBeatsPerBlock = 16;
constexpr int kBlocks = 38;
// Silence after the last block, so the stream outlasts the demo's own end at block 38.
constexpr double kTailSeconds = 3.0;

constexpr double kBeatSeconds = 60.0 / kBpm;
constexpr double kBlockSeconds = kBeatsPerBlock * kBeatSeconds;

// The frame (sample position) at which a beat or a block starts, rounded to the nearest.
int64_t beatFrame(double beat);
int64_t blockFrame(double block);
int64_t totalFrames();

enum class Instrument : uint8_t {
    Kick,
    Snare,
    Clap,
    HatClosed,
    HatOpen,
    Crash,
    Boom,  // a deep impact with a long decay: the block-boundary accent of the opening
    Riser, // band-passed noise that sweeps up and swells towards its end
    Bass,
    SubBass,
    Pad,
    Stab,
    Lead,
    Arp,
    Bell,
    Count
};

struct Note {
    int64_t start = 0;  // frame
    int32_t length = 0; // gate length in frames; the release rings on after it
    Instrument instrument = Instrument::Kick;
    float pitch = 60.0f;   // MIDI note number
    float velocity = 1.0f; // 0..1
    float pan = 0.0f;      // -1 left .. 1 right
    float tone = 0.5f;     // 0 dark .. 1 bright: filter opening, set by the arrangement
    // Pads and stabs play a chord: further tones, in semitones above pitch (0 = none).
    float chord[3] = {0.0f, 0.0f, 0.0f};
};

// The whole score, sorted by start frame. The same notes on every call.
std::vector<Note> composeTune();

// One sounding note with its oscillator, filter and envelope state.
struct Voice {
    Note note;
    int64_t age = 0; // frames since the note started
    synth::Phase osc[8];
    synth::Phase lfo;
    synth::Envelope amp;
    synth::Decay decay, decay2, decay3, decay4;
    synth::Filter filterL, filterR;
    synth::Noise noiseL, noiseR;
    float gainL = 1.0f, gainR = 1.0f;
    bool finished = false;
};

void voiceStart(Voice& voice, const Note& note);

// Adds frames samples of the voice into left and right and its side-chain level into duck
// (kicks only: how far the music bus ducks under them). Sets voice.finished once silent.
void voiceRender(Voice& voice, float* left, float* right, float* duck, int frames);

// How a voice's output reaches the mix: the drum bus or the ducked music bus, and how much
// goes to the delay and the reverb.
struct Route {
    bool drums;
    float gain, delaySend, reverbSend;
};
const Route& routeOf(Instrument instrument);

// The instruments are split into a few tracks, each with its own notes, voices and bus
// buffers, so that the tracks can be rendered side by side on separate threads. The buses
// are summed in track order afterwards, so the result does not depend on which thread
// finishes first.
struct Track {
    std::vector<Note> notes;
    size_t nextNote = 0;
    std::vector<Voice> voices;
    std::vector<float> bus[2]; // the bus buffers of one span each: the one being mixed, the next
};
constexpr int kTracks = 6;
int trackOf(Instrument instrument);

// Frames per span: the tracks' threads start once per span.
constexpr int kSpan = 16384;

// Mixer state: the tracks, the effects, the master chain and the mixed span being handed out.
// While one span is mixed (serially, the effects carry state from sample to sample), the
// tracks already render the next one.
struct Renderer {
    Track tracks[kTracks];
    int64_t frame = 0, endFrame = 0; // the next frame handed out, the end of the range
    int64_t renderedUntil = 0;       // the end of what the tracks have rendered
    int front = 0;                   // which bus buffer holds the span to mix next
    int frontFrames = 0;             // frames in it
    std::vector<float> mixedL, mixedR;
    int mixedFrames = 0, mixedRead = 0;
    synth::Delay delay;
    synth::Reverb reverb;
    synth::DcBlocker dcLeft, dcRight;
    synth::Limiter limiter;
};

// Starts a render at fromBlock. Notes that began earlier are not played and the effects
// start empty, so a section rendered alone opens cleaner than the same moment of the whole.
void renderStart(Renderer& renderer, double fromBlock, double untilBlock);

// Writes up to frames stereo samples; returns how many, 0 once the range is done.
int renderTune(Renderer& renderer, float* left, float* right, int frames);

// The master gain of the arrangement at a moment, in blocks: the opening's swell and the
// closing fade.
float masterGain(double block);

} // namespace tune

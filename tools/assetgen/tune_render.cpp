// The tune's mixer: starts the score's notes on time, sums the voices into a drum bus and a
// music bus that ducks under the kick, runs the delay and reverb sends and the master chain
// (arrangement gain, limiter). Works span by span, so memory stays small for any length;
// the tracks of a span render on parallel threads into buffers of their own.
#include "tools/assetgen/tune.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>

namespace tune
{

using namespace synth;

namespace
{

// Voices render in chunks this long: short enough for their scratch to stay in cache.
constexpr int kChunk = 256;

enum Bus { DrumL, DrumR, MusicL, MusicR, DelayL, DelayR, ReverbL, ReverbR, Duck, BusCount };

// The sum of the buses at full arrangement gain peaks near 0.9, so the limiter only
// shaves the loudest hits.
constexpr float kMixLevel = 0.7f;
constexpr float kDelayReturn = 0.55f;
constexpr float kReverbReturn = 0.9f;
// Part of the echoes that also goes into the reverb, so repeats sit in the same room.
constexpr float kDelayToReverb = 0.3f;

// The buffer being filled is the back one; mixVoice and renderTrack only ever touch that.
float* busOf(Track& track, int buffer, Bus bus)
{
    return track.bus[buffer].data() + size_t(bus) * kSpan;
}

// Renders one voice for frames samples from position at (within the span) and routes it.
void mixVoice(Track& track, int buffer, Voice& voice, int at, int frames)
{
    float tempL[kChunk], tempR[kChunk];
    std::fill(tempL, tempL + frames, 0.0f);
    std::fill(tempR, tempR + frames, 0.0f);
    voiceRender(voice, tempL, tempR, busOf(track, buffer, Duck) + at, frames);

    const Route& route = routeOf(voice.note.instrument);
    float* dryL = busOf(track, buffer, route.drums ? DrumL : MusicL) + at;
    float* dryR = busOf(track, buffer, route.drums ? DrumR : MusicR) + at;
    float* delayL = busOf(track, buffer, DelayL) + at;
    float* delayR = busOf(track, buffer, DelayR) + at;
    float* reverbL = busOf(track, buffer, ReverbL) + at;
    float* reverbR = busOf(track, buffer, ReverbR) + at;
    for (int i = 0; i < frames; ++i) {
        const float l = tempL[i] * route.gain, r = tempR[i] * route.gain;
        dryL[i] += l;
        dryR[i] += r;
        delayL[i] += l * route.delaySend;
        delayR[i] += r * route.delaySend;
        reverbL[i] += l * route.reverbSend;
        reverbR[i] += r * route.reverbSend;
    }
}

// Fills the track's buses with frames samples starting at frame.
void renderTrack(Track& track, int buffer, int64_t frame, int frames)
{
    std::fill(track.bus[buffer].begin(), track.bus[buffer].end(), 0.0f);
    for (int at = 0; at < frames; at += kChunk) {
        const int n = std::min(kChunk, frames - at);
        const int64_t chunkStart = frame + at;
        for (Voice& voice : track.voices)
            mixVoice(track, buffer, voice, at, n);
        // Notes that start inside this chunk play from their own first frame.
        while (track.nextNote < track.notes.size() && track.notes[track.nextNote].start < chunkStart + n) {
            const Note& note = track.notes[track.nextNote++];
            track.voices.emplace_back();
            voiceStart(track.voices.back(), note);
            const int offset = int(note.start - chunkStart);
            mixVoice(track, buffer, track.voices.back(), at + offset, n - offset);
        }
        track.voices.erase(
            std::remove_if(track.voices.begin(), track.voices.end(), [](const Voice& v) { return v.finished; }),
            track.voices.end());
    }
}

float smoothStep(double x)
{
    x = std::clamp(x, 0.0, 1.0);
    return float(x * x * (3.0 - 2.0 * x));
}

} // namespace

int64_t beatFrame(double beat)
{
    return std::llround(beat * kBeatSeconds * kRate);
}

int64_t blockFrame(double block)
{
    return beatFrame(block * kBeatsPerBlock);
}

int64_t totalFrames()
{
    return blockFrame(kBlocks) + std::llround(kTailSeconds * kRate);
}

float masterGain(double block)
{
    if (block < 8.0) // the opening swells from a quiet start over eight blocks
        return 0.72f + 0.1f * smoothStep(block / 8.0);
    if (block < 16.0) // the build keeps some room below the drive and climbs towards it
        return 0.82f + 0.18f * float((block - 8.0) / 8.0);
    if (block < 36.0)
        return 1.0f;
    if (block < 38.0) { // the closing fade under the last chord, down to silence at block 38
        const float x = float((38.0 - block) / 2.0);
        return x * std::sqrt(x);
    }
    return 0.0f;
}

namespace
{

// Renders the tracks' next span into their buffer number buffer, one thread per track.
// Returns the number of frames, 0 at the end of the range.
int renderSpan(Renderer& r, int buffer)
{
    const int n = int(std::min<int64_t>(kSpan, r.endFrame - r.renderedUntil));
    if (n <= 0)
        return 0;
    std::vector<std::jthread> workers;
    for (int t = 1; t < kTracks; ++t)
        workers.emplace_back(renderTrack, std::ref(r.tracks[t]), buffer, r.renderedUntil, n);
    renderTrack(r.tracks[0], buffer, r.renderedUntil, n);
    r.renderedUntil += n;
    return n; // the workers join as they go out of scope
}

// Sums the front span's tracks and runs the effects and the master chain over it.
void mixSpan(Renderer& r, int64_t frame, int n)
{
    float* bus[BusCount];
    for (int b = 0; b < BusCount; ++b) {
        // Always in track order, so the sums round the same way on every run.
        bus[b] = busOf(r.tracks[0], r.front, Bus(b));
        for (int t = 1; t < kTracks; ++t) {
            const float* other = busOf(r.tracks[t], r.front, Bus(b));
            if (b == Duck)
                for (int i = 0; i < n; ++i)
                    bus[b][i] = std::max(bus[b][i], other[i]);
            else
                for (int i = 0; i < n; ++i)
                    bus[b][i] += other[i];
        }
    }
    // The effects run block-wise: the delay first, since its echoes feed the reverb too.
    float* echoL = busOf(r.tracks[1], r.front, DrumL); // tracks 1.. are summed, their buses free
    float* echoR = busOf(r.tracks[1], r.front, DrumR);
    float* roomL = busOf(r.tracks[1], r.front, MusicL);
    float* roomR = busOf(r.tracks[1], r.front, MusicR);
    r.delay.process(bus[DelayL], bus[DelayR], echoL, echoR, n);
    for (int i = 0; i < n; ++i) {
        bus[ReverbL][i] += echoL[i] * kDelayToReverb;
        bus[ReverbR][i] += echoR[i] * kDelayToReverb;
    }
    r.reverb.process(bus[ReverbL], bus[ReverbR], roomL, roomR, n);

    const double framesPerBlock = kBlockSeconds * kRate;
    const float gainFrom = kMixLevel * masterGain(double(frame) / framesPerBlock);
    const float gainTo = kMixLevel * masterGain(double(frame + n) / framesPerBlock);
    for (int i = 0; i < n; ++i) {
        const float duck = 1.0f - std::min(bus[Duck][i], 0.9f);
        // A span is 0.37 s: the gain's curves are smooth enough to follow linearly within it.
        const float gain = gainFrom + (gainTo - gainFrom) * (float(i) / float(n));
        float l = (bus[DrumL][i] + bus[MusicL][i] * duck + echoL[i] * kDelayReturn + roomL[i] * kReverbReturn) * gain;
        float rr = (bus[DrumR][i] + bus[MusicR][i] * duck + echoR[i] * kDelayReturn + roomR[i] * kReverbReturn) * gain;
        l = r.dcLeft.process(l);
        rr = r.dcRight.process(rr);
        r.limiter.process(l, rr);
        r.mixedL[i] = l;
        r.mixedR[i] = rr;
    }
    r.mixedFrames = n;
    r.mixedRead = 0;
}

} // namespace

int trackOf(Instrument instrument)
{
    // Grouped so the tracks cost about the same.
    switch (instrument) {
    case Instrument::Kick:
    case Instrument::Boom:
    case Instrument::SubBass:
    case Instrument::Riser:
        return 0;
    case Instrument::Snare:
    case Instrument::Clap:
    case Instrument::HatClosed:
    case Instrument::HatOpen:
    case Instrument::Crash:
        return 1;
    case Instrument::Bass:
        return 2;
    case Instrument::Pad:
    case Instrument::Stab:
        return 3;
    case Instrument::Lead:
    case Instrument::Bell:
        return 4;
    default:
        return 5;
    }
}

void renderStart(Renderer& r, double fromBlock, double untilBlock)
{
    r.frame = std::max<int64_t>(0, blockFrame(fromBlock));
    r.endFrame = untilBlock >= kBlocks ? totalFrames() : std::min(totalFrames(), blockFrame(untilBlock));
    r.renderedUntil = r.frame;
    for (Track& track : r.tracks) {
        track = Track{};
        track.bus[0].assign(size_t(BusCount) * kSpan, 0.0f);
        track.bus[1].assign(size_t(BusCount) * kSpan, 0.0f);
        track.voices.reserve(64);
    }
    for (const Note& note : composeTune())
        if (note.start >= r.frame)
            r.tracks[trackOf(note.instrument)].notes.push_back(note);
    r.mixedL.assign(kSpan, 0.0f);
    r.mixedR.assign(kSpan, 0.0f);
    r.mixedFrames = r.mixedRead = 0;
    r.front = 0;
    r.frontFrames = renderSpan(r, 0);
    // Dotted-eighth echoes (three sixteenths), a classic figure against a straight beat.
    r.delay.init(int(beatFrame(0.75)), 0.38f, 0.35f);
    r.reverb.init(0.82f, 0.5f);
    // The ceiling leaves 2.4 dB for the encoder, whose output overshoots sharp peaks (the
    // kick's click, the hats) a little.
    r.limiter.init(0.76f, 0.12f);
    r.dcLeft = r.dcRight = DcBlocker{};
}

int renderTune(Renderer& r, float* left, float* right, int frames)
{
    int done = 0;
    while (done < frames) {
        if (r.mixedRead == r.mixedFrames) {
            if (r.frontFrames == 0)
                break; // the range is done
            // The next span renders into the back buffers while this one is mixed.
            const int64_t mixFrom = r.renderedUntil - r.frontFrames;
            int backFrames = 0;
            {
                std::jthread ahead([&r, &backFrames] { backFrames = renderSpan(r, 1 - r.front); });
                mixSpan(r, mixFrom, r.frontFrames);
            }
            r.front = 1 - r.front;
            r.frontFrames = backFrames;
        }
        const int n = std::min(frames - done, r.mixedFrames - r.mixedRead);
        std::copy_n(r.mixedL.begin() + r.mixedRead, n, left + done);
        std::copy_n(r.mixedR.begin() + r.mixedRead, n, right + done);
        r.mixedRead += n;
        r.frame += n;
        done += n;
    }
    return done;
}

} // namespace tune

// A small sound library: one output at a fixed mixing rate, Ogg Vorbis streams decoded
// from a memory block and played on one channel, a play position in milliseconds of what
// is being heard, an end callback on the audio thread, and a spectrum of what is heard.
//
// Contract:
// - soundInit(rate, output) once. On failure it returns false and soundGetError() says why.
//   SoundOutput::Device plays through the default device; when none opens it falls back to a
//   silent output that keeps the clock in real time (one line on standard error says so).
//   The environment variable PLIX_SOUND=silent asks for that silent output on purpose.
//   SoundOutput::Offline opens nothing: a stream's position moves only by soundStreamSetTime,
//   and the spectrum is computed from the decoded stream at that position.
// - soundStreamOpen keeps a pointer to the block, which must outlive the stream. A stream
//   at another sample rate than the mixing rate is converted as it plays; its positions and
//   lengths are still milliseconds of the stream's own time.
// - Positions are milliseconds of the stream. A negative seek plays from 0; a seek past the
//   end wraps a looping stream and ends a non-looping one.
// - The end callback runs once per end of a non-looping stream, on the audio thread (on the
//   caller's thread offline), with data == nullptr. It must not call back into this library.
// - Every call other than the end callback belongs to one thread (the main thread).
#pragma once

#include <cstddef>
#include <cstdint>

enum class SoundOutput { Device, Silent, Offline };

// Error codes; the numbers are those of the program's error-text table.
enum class SoundError : int {
    None = 0,
    AlreadyInitialised = 1,
    NotInitialised = 2,
    Init = 3,
    Play = 5,
    FileFormat = 10,
    FileLoad = 11,
    Memory = 12,
    Version = 13,
    InvalidParam = 14,
    ChannelAlloc = 16,
};

inline constexpr int kSpectrumBins = 512;

// The spectrum's scale: a sine of amplitude A (1 = full scale) centred on a bin reads
// kSpectrumGain x A in that bin, and half that in each neighbour (the Hann window's spread).
// The bins are not clamped. The value was chosen by measuring our tune with tools/tunemeter
// (the band sums at 60 analyses a second, through the offline clock) so that every reader of
// the band energies moves through the range its formula uses: band 0 well above 2 on the
// driving kicks and near 1 between them (the glow, clamped at 2), up to about 10 on the
// opening's kicks (the iris ring, which reads 1..11), band 1 crossing 0.25..1.25 in the build
// (the sparkle shell) and band 2 reaching 2 only on the brightest hits (the grain).
inline constexpr float kSpectrumGain = 4.0f;

struct SoundStream;
// data is nullptr when the stream reports its end; the return value is ignored.
using SoundStreamCallback = int (*)(SoundStream* stream, void* data, int length, void* userData);

bool soundInit(int mixRate, SoundOutput output);
void soundClose();
SoundError soundGetError();
// What went wrong in a few words ("not an Ogg stream", ...), for the last failed stream
// open; empty after other failures.
const char* soundGetErrorDetail();
SoundOutput soundGetOutput(); // what actually runs: Silent after a fallback
int soundGetBufferFrames();   // frames per output buffer; 0 offline

SoundStream* soundStreamOpen(const void* data, size_t size, bool loop);
// A stream of silence that lasts a day: a clock in real time when there is no tune.
SoundStream* soundStreamOpenSilent();
void soundStreamClose(SoundStream* stream);
void soundStreamSetEndCallback(SoundStream* stream, SoundStreamCallback callback, void* userData);
int soundStreamPlay(SoundStream* stream, bool paused); // the channel, or -1
void soundSetPaused(int channel, bool paused);
int soundStreamGetTime(SoundStream* stream);
void soundStreamSetTime(SoundStream* stream, int ms);
int soundStreamGetLengthMs(SoundStream* stream);

// 512 magnitudes (scaled by kSpectrumGain, not clamped), linear bins from 0 Hz to half the mixing rate, of the last
// 1024 frames heard on the channel (offline: ending at the stream's position). Computed on each call; the block stays
// valid and is rewritten by the next call.
const float* soundGetSpectrum();

// Offline helpers for capture: the stream's length and its decoded frames, interleaved
// stereo floats. Reading moves no play position. Returns the frames read (0 at the end).
int64_t soundStreamGetLengthFrames(SoundStream* stream);
int soundStreamReadFrames(SoundStream* stream, int64_t firstFrame, float* stereo, int frames);

// For measuring the clock: the stream frame just past the data the output has taken so far
// from the playing channel, and the frames the output has taken in total.
struct SoundClockProbe {
    int64_t streamFrameDelivered;
    uint64_t outputFrames;
};
SoundClockProbe soundGetClockProbe();

// Pieces the sound library is built from, shared by its own files only: the Vorbis
// decoder, the outputs that pull mixed frames, and the spectrum transform.
#pragma once

#include "platform/sound/sound.h"

#include <cstddef>
#include <cstdint>

#include <vector>

// Decoder of one Ogg Vorbis stream held in memory, delivering frames at the mixing rate
// whatever the stream's own rate; frames and lengths below are at the mixing rate.
struct VorbisDecoder;

// Opens and checks the stream: Ogg Vorbis, headers intact, one sample rate throughout, and
// an end-of-stream page present (a file cut short has none). Bytes after the last complete
// page are not handed to the decoder. On failure *reason says why, in a few words.
SoundError vorbisOpen(const void* data, size_t size, int mixRate, VorbisDecoder** decoder, const char** reason);
void vorbisClose(VorbisDecoder* decoder);
int64_t vorbisLength(const VorbisDecoder* decoder);
int vorbisSourceRate(const VorbisDecoder* decoder);
// Frames decoded into interleaved stereo (clamped to -1..1) and, when mono is not null,
// their mono mix. A hole in the data (a damaged or missing page) plays as silence of its
// length, so the frames stay on the stream's own time line; the first hole of a stream is
// reported in one line on standard error. Returns the frames decoded, 0 at the end, and
// negative when the stream breaks and cannot go on (said on standard error too).
int vorbisRead(VorbisDecoder* decoder, float* stereo, float* mono, int frames);
bool vorbisSeek(VorbisDecoder* decoder, int64_t frame);

// The end of the last complete, intact Ogg page in the block (0 when there is none), and
// whether that page ends the stream. Pages are walked by their own lengths, checked by
// their checksums, and found again after damage by their capture pattern.
size_t oggStreamExtent(const unsigned char* data, size_t size, bool* endsStream);

// Band-limited conversion between two rates, for frames of kResampleChannels channels.
inline constexpr int kResampleChannels = 3; // left, right, mono mix
struct Resampler {
    int from = 0, to = 0;
    int half = 0;   // source frames on each side of an output moment
    int phases = 0; // kernel rows between two source frames
    double cutoff = 1.0;
    std::vector<float> taps;
};
bool resamplerInit(Resampler& resampler, int fromRate, int toRate);
// The source frame at or before the moment of an output frame.
int64_t resamplerSourceFrame(const Resampler& resampler, int64_t outFrame);
// One output frame from the source frames window[0..] (whose first is source frame
// windowFirst); the window must hold frames source - half + 1 .. source + half.
void resamplerFrame(const Resampler& resampler, int64_t outFrame, const float* window, int64_t windowFirst, float* out);

// Outputs call soundMix from their own thread for every buffer they take.
void soundMix(float* stereo, int frames);
// Opens the default device; false (with the reason in *reason) when none opens.
bool outputDeviceOpen(int rate, int bufferFrames, const char** reason);
void outputDeviceClose();
bool outputSilentOpen(int rate, int bufferFrames);
void outputSilentClose();

inline constexpr int kSpectrumSize = 2 * kSpectrumBins;
// Hann-windowed magnitudes of 1024 mono frames, scaled so that a full-scale sine centred
// on a bin reads kSpectrumGain there.
bool spectrumInit();
void spectrumClose();
void spectrumCompute(const float* mono, float* bins);

// Pieces the sound library is built from, shared by its own files only: the Vorbis
// decoder, the outputs that pull mixed frames, and the spectrum transform.
#pragma once

#include "platform/sound.h"

#include <cstddef>
#include <cstdint>

// Decoder of one Ogg Vorbis stream held in memory.
struct VorbisDecoder;

// Opens and checks the stream: Ogg Vorbis at the given rate, headers intact, and an
// end-of-stream page present (a file cut short has none).
SoundError vorbisOpen(const void* data, size_t size, int requiredRate, VorbisDecoder** decoder);
void vorbisClose(VorbisDecoder* decoder);
int64_t vorbisLength(const VorbisDecoder* decoder);
// Frames decoded into interleaved stereo (clamped to -1..1) and, when mono is not null,
// their mono mix. Returns the frames decoded, 0 at the end, negative when the stream breaks.
int vorbisRead(VorbisDecoder* decoder, float* stereo, float* mono, int frames);
bool vorbisSeek(VorbisDecoder* decoder, int64_t frame);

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

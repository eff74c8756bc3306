// The music clock: the tune streamed from memory is the demo's master clock. Demo time is
// counted in blocks of 16 beats at tempoBpm; frozenTime != 0 holds the timeline still.
// Also the four band energies taken from the spectrum once per frame.
#pragma once

#include "engine/base/file_readers.h"

struct SoundStream;

extern float tempoBpm;   // beats per minute of the tune
extern float frozenTime; // in blocks; 0 = not frozen
extern SoundStream* musicStream;
extern int musicChannel;    // -1 until playback started
extern float bandEnergy[4]; // sums of spectrum bins 0-15, 16-63, 64-127, 128-511

// Conversions between the stream's milliseconds and demo blocks at tempoBpm.
float msToBlocks(double ms);
int blocksToMs(float blocks);

void plixMusicInit(float tempo);
void plixMusicStart(const char* path, float tempo, int loop);
float plixMusicTime();
void plixMusicSeek(float blocks);
void plixMusicClose();
int plixStreamCallback(SoundStream* stream, void* data, int length, void* userData);
const char* plixSoundErrorString(int code);

// The same clock without a sound device, for capture: the tune is decoded but not played,
// and its position (so plixMusicTime and the analysis) is set by plixMusicSetOfflineTime.
void plixMusicStartOffline(const char* path, float tempo, int loop);
void plixMusicSetOfflineTime(int ms);

// Recomputes bandEnergy from the sound library's current spectrum; called once at the
// start and then by the Director each frame.
void plixMusicAnalyse();
// The band sums of a given 512-bin spectrum, into bandEnergy.
void plixMusicAnalyseSpectrum(const float* spectrum);

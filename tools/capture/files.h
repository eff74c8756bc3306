// The capture's output files: frames as RGB PNGs (tools/png), the sound as 16-bit stereo WAV.
#pragma once

#include "tools/png/png_file.h"

#include <cstdint>
#include <string>

// Interleaved stereo floats in -1..1 (clipped) as 16-bit PCM.
struct WavWriter;
WavWriter* wavOpen(const std::string& path, int rate);
bool wavWrite(WavWriter* wav, const float* stereo, int frames);
// Fills in the header's lengths and closes; false if anything failed on the way.
bool wavClose(WavWriter* wav);

// Creates the directory and its parents; false when that fails.
bool makeDirectories(const std::string& path);

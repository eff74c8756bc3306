// Small Ogg Vorbis files made in the test itself: tones and silence encoded with
// libvorbisenc, plus helpers to write them where a test needs a path.
#pragma once

#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

// Interleaved float samples of the given channel count, encoded at high quality.
Bytes encodeOgg(const std::vector<float>& samples, int channels, int rate = 44100);

// A sine of the given frequency and amplitude on every channel.
std::vector<float> sineSamples(double hz, double seconds, float amplitude, int channels = 2, int rate = 44100);

// The centre frequency of spectrum bin k at 44100 Hz (1024-point transform).
inline double binCentreHz(int k)
{
    return k * 44100.0 / 1024.0;
}

// Writes the bytes to a fresh file in the test's temporary folder and returns its path.
std::string writeTempFile(const Bytes& bytes, const char* name);

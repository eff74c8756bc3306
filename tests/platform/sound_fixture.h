// Small Ogg Vorbis files made in the test itself: tones and silence encoded with
// libvorbisenc, plus helpers to write them where a test needs a path, and checks of the
// play position that hold on a loaded machine.
#pragma once

#include "platform/sound/sound.h"

#include <gtest/gtest.h>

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

// Checks of the play position against what the output really took, for a clock that must
// hold on a loaded machine too: there the audio thread wakes late, and SDL's dummy device
// then plays slower than the wall clock, so only its own consumption says where it is.

// Waits until the output has taken `ms` milliseconds of frames (at the mixing rate) more
// than when called, for at most `deadlineMs` of wall clock; false when it did not.
bool waitUntilPlayed(int ms, int mixRate = 44100, int deadlineMs = 20000);

// True when the position heard (ms of the stream) lies in the last buffer the output took,
// as the clock probes read just before and just after the position say: from the start of
// the buffer taken by `before` (one buffer period before its end, to the millisecond) to the
// end of the one taken by `after`.
::testing::AssertionResult heardInTheLastBuffer(int heardMs, const SoundClockProbe& before,
                                                const SoundClockProbe& after, int bufferFrames, int mixRate = 44100);

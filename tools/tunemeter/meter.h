// Measuring what the picture gets from the tune: the four band energies at a fixed analysis
// rate through the offline music clock (the same spectrum the demo reads), what each reader
// of them makes of it, and the loudness, low-end share and end of the sound per section.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace meter
{

inline constexpr double kBpm = 130.0;

struct Tune {
    int fps = 60;
    std::vector<std::array<float, 4>> bands; // frame n analysed at n / fps seconds
    std::vector<float> left, right;          // the decoded tune at the mixing rate
    int rate = 44100;
};

// Opens the tune on the offline clock and fills tune. False (with a message on standard
// error) when the tune cannot be opened.
bool measureTune(const char* path, int fps, Tune& tune);

double blockSeconds();
// The analysis frames whose time lies in [fromBlock, toBlock).
std::vector<size_t> framesIn(const Tune& tune, double fromBlock, double toBlock);

// The readers of the band energies, each as its formula gives it.
float glowTint(const std::array<float, 4>& b);     // g, 0.75 .. 1
float grainAlpha(const std::array<float, 4>& b);   // 0 .. 0.25
float irisRing(const std::array<float, 4>& b);     // clamp(0.1 b0 - 0.1, 0, 1)
float irisDetail(const std::array<float, 4>& b);   // clamp(0.1 b2 - 0.1, 0, 1)
float sparkleShell(const std::array<float, 4>& b); // clamp(b1 - 0.25, 0, 1)

struct Spread {
    double p10 = 0, median = 0, p90 = 0, max = 0;
};
Spread spreadOf(std::vector<double> values);

// Band 0 just after each beat (the kick, where there is one: the highest value in the first
// quarter beat) and between beats (the lowest in the second half), as medians and the 90th
// percentile of the per-beat peaks over a block range.
struct BeatLevels {
    double peakMedian = 0, peakP90 = 0, between = 0;
};
BeatLevels beatLevels(const Tune& tune, int band, double fromBlock, double toBlock);

// Loudness of a stretch of the tune in blocks: integrated loudness (K-weighted, gated) in
// LUFS, plain RMS in dBFS, and the share of the power below 120 Hz.
struct Loudness {
    double lufs = -99, rmsDb = -99, lowShare = 0;
};
Loudness loudnessOf(const Tune& tune, double fromBlock, double toBlock);

// The last moment, in blocks, at which the level over 400 ms is at or above the given dBFS.
double lastAudibleBlock(const Tune& tune, double dbfs);

// The whole report as Markdown tables.
std::string report(const Tune& tune);

// A picture of the four bands over a block range, on a log scale, for looking at.
bool plotBands(const Tune& tune, double fromBlock, double toBlock, const char* pngPath);

} // namespace meter

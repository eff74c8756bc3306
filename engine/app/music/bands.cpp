// The four band energies: plain sums of spectrum bins, in single precision and ascending
// bin order, so the values match the original sums bit for bit.
#include "engine/app/music/music.h"

#include "platform/sound/sound.h"

float bandEnergy[4] = {0.0f, 0.0f, 0.0f, 0.0f};

namespace
{

constexpr int kBandEnd[4] = {16, 64, 128, kSpectrumBins};

} // namespace

void plixMusicAnalyseSpectrum(const float* spectrum)
{
    for (float& e : bandEnergy)
        e = 0.0f;
    if (!spectrum)
        return;
    int bin = 0;
    for (int band = 0; band < 4; ++band)
        for (; bin < kBandEnd[band]; ++bin)
            bandEnergy[band] += spectrum[bin];
}

void plixMusicAnalyse()
{
    plixMusicAnalyseSpectrum(soundGetSpectrum());
}

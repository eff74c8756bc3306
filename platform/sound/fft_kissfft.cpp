// The spectrum transform: a Hann window and a 1024-point real FFT (kissfft). The window
// and the FFT state are made once at init, so a computation allocates nothing.
#include "platform/sound/sound_internal.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>

namespace
{

kiss_fftr_cfg fftState = nullptr;
float window[kSpectrumSize];
float windowed[kSpectrumSize];
kiss_fft_cpx bins[kSpectrumSize / 2 + 1];
// A sine of amplitude A centred on a bin gives |X| = A * sum(window) / 2 there; the scale
// turns that into kSpectrumGain * A.
float magnitudeScale = 0.0f;

} // namespace

bool spectrumInit()
{
    if (fftState)
        return true;
    fftState = kiss_fftr_alloc(kSpectrumSize, 0, nullptr, nullptr);
    if (!fftState)
        return false;
    double sum = 0.0;
    for (int i = 0; i < kSpectrumSize; ++i) {
        // Periodic Hann: its sum is exactly N/2, and a bin-centred sine leaks into
        // only the two neighbouring bins.
        window[i] = float(0.5 - 0.5 * std::cos(2.0 * M_PI * i / kSpectrumSize));
        sum += window[i];
    }
    magnitudeScale = float(2.0 * kSpectrumGain / sum);
    return true;
}

void spectrumClose()
{
    kiss_fftr_free(fftState);
    fftState = nullptr;
}

void spectrumCompute(const float* mono, float* out)
{
    if (!fftState) {
        std::fill(out, out + kSpectrumBins, 0.0f);
        return;
    }
    for (int i = 0; i < kSpectrumSize; ++i)
        windowed[i] = mono[i] * window[i];
    kiss_fftr(fftState, windowed, bins);
    for (int k = 0; k < kSpectrumBins; ++k) {
        out[k] = std::sqrt(bins[k].r * bins[k].r + bins[k].i * bins[k].i) * magnitudeScale;
    }
}

// The silent output of the sound library, for machines without a sound device: a thread
// that takes one buffer per buffer period, paced against the steady clock so that the
// play position keeps real time without drift.
#include "platform/sound/sound_internal.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{

std::thread pacer;
std::atomic<bool> running{false};

void run(int rate, int bufferFrames)
{
    std::vector<float> buffer(size_t(2 * bufferFrames));
    const auto start = std::chrono::steady_clock::now();
    // Each due time is computed from the start, so rounding never accumulates.
    for (int64_t taken = 1; running.load(); ++taken) {
        soundMix(buffer.data(), bufferFrames);
        std::this_thread::sleep_until(start + std::chrono::nanoseconds(taken * bufferFrames * 1000000000 / rate));
    }
}

} // namespace

bool outputSilentOpen(int rate, int bufferFrames)
{
    running = true;
    try {
        pacer = std::thread(run, rate, bufferFrames);
    } catch (...) {
        running = false;
        return false;
    }
    return true;
}

void outputSilentClose()
{
    running = false;
    if (pacer.joinable())
        pacer.join();
}

// Encoder for the test tunes: the usual libvorbisenc loop over one logical stream.
#include "tests/platform/sound_fixture.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{

// Makes Ogg Vorbis tunes in memory and judges playback by the frames the output has taken. Samples
// go through libvorbis analysis into packets and through libogg into pages, whose header and body
// lie in separate buffers and are joined here. The playback checks compare readings of
// soundGetClockProbe instead of trusting elapsed time, while WakeUpDelay keeps a thread running
// for its whole lifetime to record how late sleeps end.
void appendPage(Bytes& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

} // namespace

Bytes encodeOgg(const std::vector<float>& samples, int channels, int rate)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.9f) != 0) {
        ADD_FAILURE() << "vorbis_encode_init_vbr failed";
        return {};
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1234);

    Bytes out;
    ogg_packet header, commentPacket, codes;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codes);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codes);
    ogg_page page;
    // Flushing forces the three header packets out now, because Vorbis requires audio to begin on
    // a fresh page.
    while (ogg_stream_flush(&stream, &page))
        appendPage(out, page);

    const size_t frames = samples.size() / size_t(channels);
    const size_t chunk = 4096;
    size_t at = 0;
    for (bool last = false; !last;) {
        // 10000 frames go in as 4096, 4096, 1808 and then 0, the last pass draining what the
        // encoder still holds.
        const size_t n = std::min(chunk, frames - at);
        last = n == 0; // writing nothing marks the end of the stream
        if (!last) {
            // The encoder wants one array per channel, so the interleaved samples are split here.
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = samples[(at + i) * size_t(channels) + size_t(c)];
            at += n;
        }
        vorbis_analysis_wrote(&dsp, int(n));
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                // Pageout gives a page only once enough data has gathered; the flush after the
                // loop collects any remainder.
                while (ogg_stream_pageout(&stream, &page))
                    appendPage(out, page);
            }
        }
    }
    while (ogg_stream_flush(&stream, &page))
        appendPage(out, page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    // Cleared last, since the analysis state refers to it.
    vorbis_info_clear(&info);
    return out;
}

std::vector<float> sineSamples(double hz, double seconds, float amplitude, int channels, int rate)
{
    const size_t frames = size_t(seconds * rate);
    std::vector<float> samples(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i) {
        const float v = amplitude * float(std::sin(2.0 * M_PI * hz * double(i) / rate));
        for (int c = 0; c < channels; ++c)
            samples[i * size_t(channels) + size_t(c)] = v;
    }
    return samples;
}

std::string writeTempFile(const Bytes& bytes, const char* name)
{
    static int serial = 0;
    const std::string path =
        testing::TempDir() + "sound_" + std::to_string(getpid()) + "_" + std::to_string(++serial) + "_" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        ADD_FAILURE() << "cannot write " << path;
        return path;
    }
    // An empty vector may have a null data pointer, so the write is skipped; the file still
    // exists, with length zero.
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path;
}

bool waitUntilPlayed(int ms, int mixRate, int deadlineMs)
{
    const uint64_t from = soundGetClockProbe().outputFrames;
    // 400 ms at 44100 Hz is 17640 frames; the product is formed in 64 bits.
    const uint64_t wanted = uint64_t(ms) * uint64_t(mixRate) / 1000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    while (soundGetClockProbe().outputFrames - from < wanted) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

::testing::AssertionResult heardInTheLastBuffer(int heardMs, const SoundClockProbe& before,
                                                const SoundClockProbe& after, int bufferFrames, int mixRate)
{
    // With 44100 frames delivered before, 46148 after, buffers of 2048 and a rate of 44100, the
    // range is 952 to 1047 ms. The extra millisecond at each end absorbs the integer division's
    // truncation.
    const int64_t low = (before.streamFrameDelivered - bufferFrames) * 1000 / mixRate - 1;
    const int64_t high = after.streamFrameDelivered * 1000 / mixRate + 1;
    if (heardMs >= low && heardMs <= high)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "heard " << heardMs << " ms, but the output had taken the stream up to "
                                         << before.streamFrameDelivered * 1000 / mixRate << ".."
                                         << after.streamFrameDelivered * 1000 / mixRate << " ms (buffers of "
                                         << bufferFrames << " frames)";
}

// The thread starts during member initialisation and reads running and worst at once, so both must
// be declared before sleeper.
WakeUpDelay::WakeUpDelay()
    : sleeper([this] {
          using Clock = std::chrono::steady_clock;
          while (running.load()) {
              const auto asked = Clock::now() + std::chrono::milliseconds(2);
              std::this_thread::sleep_until(asked);
              const int late = int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count());
              if (late > worst.load())
                  worst = late;
          }
      })
{
}

WakeUpDelay::~WakeUpDelay()
{
    // Must come before the join, which would otherwise wait forever; the loop notices after its
    // current sleep.
    running = false;
    sleeper.join();
}

int WakeUpDelay::worstMs() const
{
    return worst.load();
}

// writeTune: renders the whole tune and encodes it as Ogg Vorbis (quality 0.5, stereo,
// 44.1 kHz). The stream's serial number is a constant and nothing depends on the clock, so
// the file has the same bytes on every run.
#include "tools/assetgen/assetgen.h"
#include "tools/assetgen/tune.h"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>
#include <vorbis/vorbisenc.h>

namespace
{

constexpr int kSerial = 0x564b3133;
constexpr float kQuality = 0.5f;
constexpr int kFramesPerPass = tune::kSpan;

bool writePage(std::FILE* file, const ogg_page& page)
{
    return std::fwrite(page.header, 1, size_t(page.header_len), file) == size_t(page.header_len) &&
           std::fwrite(page.body, 1, size_t(page.body_len), file) == size_t(page.body_len);
}

// Everything the encoder holds, torn down in one place whatever the exit path.
struct Encoder {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    bool analysing = false, streaming = false;

    Encoder()
    {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~Encoder()
    {
        if (streaming)
            ogg_stream_clear(&stream);
        if (analysing) {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
};

// Moves finished packets into pages and the pages into the file.
bool drain(Encoder& e, std::FILE* file, bool flush)
{
    while (vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
        vorbis_analysis(&e.block, nullptr);
        vorbis_bitrate_addblock(&e.block);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&e.dsp, &packet)) {
            ogg_stream_packetin(&e.stream, &packet);
            ogg_page page;
            while (ogg_stream_pageout(&e.stream, &page))
                if (!writePage(file, page))
                    return false;
        }
    }
    ogg_page page;
    while (flush && ogg_stream_flush(&e.stream, &page))
        if (!writePage(file, page))
            return false;
    return true;
}

bool encode(std::FILE* file)
{
    Encoder e;
    if (vorbis_encode_init_vbr(&e.info, 2, synth::kRate, kQuality) != 0) {
        std::fprintf(stderr, "assetgen: the Vorbis encoder refused 2 channels at %d Hz\n", synth::kRate);
        return false;
    }
    vorbis_comment_add_tag(&e.comment, "TITLE", "Ombravel");
    vorbis_comment_add_tag(&e.comment, "ARTIST", "VOXA");
    vorbis_analysis_init(&e.dsp, &e.info);
    vorbis_block_init(&e.dsp, &e.block);
    e.analysing = true;
    ogg_stream_init(&e.stream, kSerial);
    e.streaming = true;

    ogg_packet header, commentPacket, codebooks;
    vorbis_analysis_headerout(&e.dsp, &e.comment, &header, &commentPacket, &codebooks);
    ogg_stream_packetin(&e.stream, &header);
    ogg_stream_packetin(&e.stream, &commentPacket);
    ogg_stream_packetin(&e.stream, &codebooks);
    // The headers get pages of their own, as decoders expect.
    ogg_page page;
    while (ogg_stream_flush(&e.stream, &page))
        if (!writePage(file, page))
            return false;

    // The tune renders on a thread of its own, a few passes ahead of the encoder, so the two
    // halves of the work overlap. The samples are the same whatever the timing.
    struct Pass {
        std::vector<float> left, right;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Pass> ready;
    bool finished = false, abandoned = false;
    std::jthread producer([&] {
        tune::Renderer renderer;
        tune::renderStart(renderer, 0.0, tune::kBlocks);
        for (;;) {
            Pass pass{std::vector<float>(kFramesPerPass), std::vector<float>(kFramesPerPass)};
            const int frames = tune::renderTune(renderer, pass.left.data(), pass.right.data(), kFramesPerPass);
            pass.left.resize(size_t(frames));
            pass.right.resize(size_t(frames));
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return ready.size() < 8 || abandoned; });
            if (abandoned)
                return;
            if (frames == 0) {
                finished = true;
                changed.notify_all();
                return;
            }
            ready.push_back(std::move(pass));
            changed.notify_all();
        }
    });
    for (;;) {
        Pass pass;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return !ready.empty() || finished; });
            if (ready.empty())
                break;
            pass = std::move(ready.front());
            ready.pop_front();
            changed.notify_all();
        }
        const int frames = int(pass.left.size());
        float** buffer = vorbis_analysis_buffer(&e.dsp, frames);
        std::memcpy(buffer[0], pass.left.data(), sizeof(float) * size_t(frames));
        std::memcpy(buffer[1], pass.right.data(), sizeof(float) * size_t(frames));
        vorbis_analysis_wrote(&e.dsp, frames);
        if (!drain(e, file, false)) {
            std::lock_guard lock(mutex);
            abandoned = true;
            changed.notify_all();
            return false;
        }
    }
    vorbis_analysis_wrote(&e.dsp, 0); // end of stream
    return drain(e, file, true);
}

} // namespace

bool writeTune(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "assetgen: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = encode(file);
    if (!ok)
        std::fprintf(stderr, "assetgen: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    if (std::fclose(file) != 0 && ok) {
        std::fprintf(stderr, "assetgen: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        ok = false;
    }
    if (!ok)
        std::remove(path.c_str());
    return ok;
}

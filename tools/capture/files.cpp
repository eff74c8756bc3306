// The sound as WAV, written by hand: a 44-byte header and samples; and the output folders.
#include "tools/capture/files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <vector>

struct WavWriter {
    FILE* file;
    int rate;
    uint32_t frames;
    bool ok;
};

namespace
{

void put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void put32(uint8_t* p, uint32_t v)
{
    put16(p, uint16_t(v));
    put16(p + 2, uint16_t(v >> 16));
}

void header(uint8_t* h, int rate, uint32_t frames)
{
    const uint32_t dataBytes = frames * 4;
    std::copy_n("RIFF", 4, h);
    put32(h + 4, 36 + dataBytes);
    std::copy_n("WAVEfmt ", 8, h + 8);
    put32(h + 16, 16);
    put16(h + 20, 1); // PCM
    put16(h + 22, 2);
    put32(h + 24, uint32_t(rate));
    put32(h + 28, uint32_t(rate) * 4);
    put16(h + 32, 4);
    put16(h + 34, 16);
    std::copy_n("data", 4, h + 36);
    put32(h + 40, dataBytes);
}

} // namespace

WavWriter* wavOpen(const std::string& path, int rate)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return nullptr;
    auto* wav = new WavWriter{file, rate, 0, true};
    uint8_t h[44];
    header(h, rate, 0);
    wav->ok = std::fwrite(h, sizeof h, 1, file) == 1;
    return wav;
}

bool wavWrite(WavWriter* wav, const float* stereo, int frames)
{
    std::vector<uint8_t> bytes(size_t(frames) * 4);
    for (int i = 0; i < frames * 2; ++i) {
        const float v = std::fmax(-1.0f, std::fmin(1.0f, stereo[i]));
        put16(&bytes[size_t(i) * 2], uint16_t(int16_t(std::lrint(v * 32767.0f))));
    }
    wav->ok = wav->ok && std::fwrite(bytes.data(), 1, bytes.size(), wav->file) == bytes.size();
    wav->frames += uint32_t(frames);
    return wav->ok;
}

bool wavClose(WavWriter* wav)
{
    uint8_t h[44];
    header(h, wav->rate, wav->frames);
    bool ok = wav->ok && std::fseek(wav->file, 0, SEEK_SET) == 0 && std::fwrite(h, sizeof h, 1, wav->file) == 1;
    ok = std::fclose(wav->file) == 0 && ok;
    delete wav;
    return ok;
}

bool makeDirectories(const std::string& path)
{
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/')
            continue;
        const std::string part = path.substr(0, i);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {
    };
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

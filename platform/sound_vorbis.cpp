// Ogg Vorbis decoding from a memory block through libvorbisfile's callbacks (no temporary
// file). Checks a stream thoroughly at open, since the player trusts it afterwards.
#include "platform/sound_internal.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <new>

struct VorbisDecoder {
    OggVorbis_File file;
    const unsigned char* data;
    size_t size;
    size_t cursor;
    int64_t length;
    bool broken; // a read failed; stays so until the next seek
};

namespace
{

size_t memoryRead(void* out, size_t size, size_t count, void* source)
{
    auto* d = static_cast<VorbisDecoder*>(source);
    if (size == 0)
        return 0;
    const size_t items = std::min(count, (d->size - d->cursor) / size);
    std::memcpy(out, d->data + d->cursor, items * size);
    d->cursor += items * size;
    return items;
}

int memorySeek(void* source, ogg_int64_t offset, int whence)
{
    auto* d = static_cast<VorbisDecoder*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
        base = ogg_int64_t(d->cursor);
    else if (whence == SEEK_END)
        base = ogg_int64_t(d->size);
    const ogg_int64_t target = base + offset;
    if (target < 0 || target > ogg_int64_t(d->size))
        return -1;
    d->cursor = size_t(target);
    return 0;
}

long memoryTell(void* source)
{
    return long(static_cast<VorbisDecoder*>(source)->cursor);
}

// The last complete Ogg page in the block must carry the end-of-stream flag; a file cut
// short ends in a partial page or in a page without it. Pages are found by their capture
// pattern and checked for fitting in the block, so trailing bytes after the stream are fine.
bool endsWithEndOfStreamPage(const unsigned char* data, size_t size)
{
    constexpr size_t kHeader = 27;
    for (size_t at = size >= kHeader ? size - kHeader + 1 : 0; at-- > 0;) {
        if (std::memcmp(data + at, "OggS", 4) != 0 || data[at + 4] != 0)
            continue;
        const size_t segments = data[at + 26];
        if (at + kHeader + segments > size)
            continue;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += data[at + kHeader + i];
        if (at + kHeader + segments + body > size)
            continue;
        return (data[at + 5] & 0x04) != 0;
    }
    return false;
}

// Whether the block starts with a page whose packet is a Vorbis identification header.
bool startsAsVorbis(const unsigned char* data, size_t size)
{
    if (size < 27 || std::memcmp(data, "OggS", 4) != 0)
        return false;
    const size_t body = 27 + size_t(data[26]);
    return size >= body + 7 && std::memcmp(data + body, "\x01vorbis", 7) == 0;
}

// vorbisfile calls damaged Vorbis headers "not Vorbis" too; the first packet tells a
// damaged Vorbis file from another kind of Ogg file.
SoundError openError(int code, const unsigned char* data, size_t size)
{
    switch (code) {
    case OV_ENOTVORBIS:
        return startsAsVorbis(data, size) ? SoundError::FileLoad : SoundError::FileFormat;
    case OV_EVERSION:
        return SoundError::Version;
    default:
        return SoundError::FileLoad;
    }
}

} // namespace

SoundError vorbisOpen(const void* data, size_t size, int requiredRate, VorbisDecoder** decoder)
{
    *decoder = nullptr;
    if (!data || size < 4 || std::memcmp(data, "OggS", 4) != 0)
        return SoundError::FileFormat;
    auto* d = new (std::nothrow) VorbisDecoder{};
    if (!d)
        return SoundError::Memory;
    d->data = static_cast<const unsigned char*>(data);
    d->size = size;
    const ov_callbacks callbacks = {memoryRead, memorySeek, nullptr, memoryTell};
    // On failure vorbisfile clears the file itself.
    const int opened = ov_open_callbacks(d, &d->file, nullptr, 0, callbacks);
    if (opened != 0) {
        delete d;
        return openError(opened, static_cast<const unsigned char*>(data), size);
    }
    SoundError error = SoundError::None;
    const long links = ov_streams(&d->file);
    for (long i = 0; i < links && error == SoundError::None; ++i) {
        const vorbis_info* info = ov_info(&d->file, int(i));
        // Other rates would play at the wrong speed and put the clock off.
        if (!info || info->rate != requiredRate || info->channels < 1)
            error = SoundError::FileFormat;
    }
    d->length = ov_pcm_total(&d->file, -1);
    if (error == SoundError::None && (d->length <= 0 || !endsWithEndOfStreamPage(d->data, size)))
        error = SoundError::FileLoad;
    if (error != SoundError::None) {
        ov_clear(&d->file);
        delete d;
        return error;
    }
    *decoder = d;
    return SoundError::None;
}

void vorbisClose(VorbisDecoder* d)
{
    if (!d)
        return;
    ov_clear(&d->file);
    delete d;
}

int64_t vorbisLength(const VorbisDecoder* d)
{
    return d->length;
}

int vorbisRead(VorbisDecoder* d, float* stereo, float* mono, int frames)
{
    if (d->broken)
        return -1;
    int done = 0;
    while (done < frames) {
        float** pcm = nullptr;
        int link = 0;
        const long got = ov_read_float(&d->file, &pcm, frames - done, &link);
        if (got == 0)
            break;
        // Any damage, a hole included, ends the stream where it is: better a clean stop
        // than a jump or a burst.
        if (got < 0) {
            d->broken = true;
            return done > 0 ? done : -1;
        }
        const vorbis_info* info = ov_info(&d->file, link);
        const int channels = info ? info->channels : 1;
        for (long i = 0; i < got; ++i) {
            const float left = std::clamp(pcm[0][i], -1.0f, 1.0f);
            const float right = channels > 1 ? std::clamp(pcm[1][i], -1.0f, 1.0f) : left;
            float* frame = stereo + 2 * (done + i);
            frame[0] = left;
            frame[1] = right;
            if (mono) {
                float sum = 0.0f;
                for (int c = 0; c < channels; ++c)
                    sum += std::clamp(pcm[c][i], -1.0f, 1.0f);
                mono[done + i] = sum / float(channels);
            }
        }
        done += int(got);
    }
    return done;
}

bool vorbisSeek(VorbisDecoder* d, int64_t frame)
{
    d->broken = ov_pcm_seek(&d->file, std::clamp<int64_t>(frame, 0, d->length)) != 0;
    return !d->broken;
}

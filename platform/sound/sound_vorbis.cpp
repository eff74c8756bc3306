// Ogg Vorbis decoding from a memory block through libvorbisfile's callbacks (no temporary
// file). Checks a stream thoroughly at open, since the player trusts it afterwards; keeps
// the decoded frames on the stream's own time line across holes in the data; and converts
// a stream at another rate to the mixing rate.
#include "platform/sound/sound_internal.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <new>

struct VorbisDecoder {
    OggVorbis_File file;
    const unsigned char* data;
    size_t size; // up to the end of the last complete page
    size_t cursor;
    int rate;             // the stream's own
    int64_t sourceLength; // frames at the stream's rate
    int64_t length;       // frames at the mixing rate
    bool broken;          // a read failed for good; stays so until the next seek

    // The source stage: frames on the stream's time line, three channels each.
    int64_t sourceNext;      // the source frame delivered next
    int64_t silence;         // frames of a hole still to be delivered as silence
    std::vector<float> held; // decoded frames not yet delivered
    size_t heldFirst, heldCount;
    bool holeReported, breakReported;

    // Rate conversion, when the stream's rate is not the mixing rate.
    bool resampling;
    Resampler resampler;
    std::vector<float> window; // source frames windowFirst .. windowFirst + windowCount
    int64_t windowFirst;
    size_t windowCount;
    int64_t outNext;
    std::vector<float> scratch; // three-channel frames between the stages
};

namespace
{

constexpr int kMinRate = 8000, kMaxRate = 192000;
constexpr int kDecodeFrames = 4096;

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

// The Ogg page checksum: CRC-32 with the polynomial 0x04c11db7, not reflected, from 0.
const std::array<uint32_t, 256> crcTable = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = i << 24;
        for (int b = 0; b < 8; ++b)
            r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
        t[i] = r;
    }
    return t;
}();

// The length of an intact page at data (header, segment table and body, with a matching
// checksum), or 0.
size_t pageLength(const unsigned char* data, size_t room)
{
    constexpr size_t kHeader = 27;
    if (room < kHeader || std::memcmp(data, "OggS", 4) != 0 || data[4] != 0)
        return 0;
    const size_t segments = data[26];
    if (kHeader + segments > room)
        return 0;
    size_t length = kHeader + segments;
    for (size_t i = 0; i < segments; ++i)
        length += data[kHeader + i];
    if (length > room)
        return 0;
    uint32_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char byte = i >= 22 && i < 26 ? 0 : data[i];
        crc = (crc << 8) ^ crcTable[((crc >> 24) ^ byte) & 0xff];
    }
    const uint32_t stored =
        uint32_t(data[22]) | uint32_t(data[23]) << 8 | uint32_t(data[24]) << 16 | uint32_t(data[25]) << 24;
    return crc == stored ? length : 0;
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
SoundError openError(int code, const unsigned char* data, size_t size, const char** reason)
{
    switch (code) {
    case OV_ENOTVORBIS:
        if (startsAsVorbis(data, size)) {
            *reason = "the Vorbis headers are damaged";
            return SoundError::FileLoad;
        }
        *reason = "an Ogg stream, but not Vorbis";
        return SoundError::FileFormat;
    case OV_EVERSION:
        *reason = "a Vorbis version this decoder does not read";
        return SoundError::Version;
    case OV_EBADHEADER:
        *reason = "the Vorbis headers are damaged";
        return SoundError::FileLoad;
    default:
        *reason = "the stream cannot be read";
        return SoundError::FileLoad;
    }
}

const char* breakReason(long code)
{
    switch (code) {
    case OV_EBADLINK:
        return "a broken link in the stream";
    case OV_EFAULT:
        return "the decoder failed";
    default:
        return "a decoding error";
    }
}

double sourceSeconds(const VorbisDecoder* d)
{
    return double(d->sourceNext) / d->rate;
}

void sourceSeek(VorbisDecoder* d, int64_t frame)
{
    frame = std::clamp<int64_t>(frame, 0, d->sourceLength);
    // A seek that lands in a hole fails; one from a little earlier decodes up to the frame
    // (the source stage drops what comes before it), and the start always works.
    d->broken = true;
    for (const int64_t back : {int64_t(0), int64_t(d->rate / 2), int64_t(4 * d->rate), frame})
        if (ov_pcm_seek(&d->file, std::max<int64_t>(frame - back, 0)) == 0) {
            d->broken = false;
            break;
        }
    d->sourceNext = frame;
    d->silence = 0;
    d->heldCount = 0;
}

// Decodes the next packet's frames into held, placed on the time line: frames the
// decoder reports past a hole leave silence before them, and frames it repeats are
// dropped. Returns false at the end or when the stream breaks.
bool decodeMore(VorbisDecoder* d)
{
    for (;;) {
        float** pcm = nullptr;
        int link = 0;
        const long got = ov_read_float(&d->file, &pcm, kDecodeFrames, &link);
        if (got == 0)
            return false;
        if (got == OV_HOLE) {
            if (!d->holeReported) {
                std::fprintf(stderr, "sound: the tune is damaged at %.1f s; skipping the hole and playing on\n",
                             sourceSeconds(d));
                d->holeReported = true;
            }
            continue;
        }
        if (got < 0) {
            d->broken = true;
            if (!d->breakReported) {
                std::fprintf(stderr, "sound: the tune cannot be decoded past %.1f s (%s); it ends there\n",
                             sourceSeconds(d), breakReason(got));
                d->breakReported = true;
            }
            return false;
        }
        const int64_t start = ov_pcm_tell(&d->file) - got;
        if (start > d->sourceNext)
            d->silence = std::min(start - d->sourceNext, d->sourceLength - d->sourceNext);
        const long skip = std::clamp<long>(long(d->sourceNext - start), 0, got);
        if (skip == got)
            continue;
        const vorbis_info* info = ov_info(&d->file, link);
        const int channels = info ? info->channels : 1;
        d->held.resize(size_t(got - skip) * kResampleChannels);
        for (long i = skip; i < got; ++i) {
            const float left = std::clamp(pcm[0][i], -1.0f, 1.0f);
            const float right = channels > 1 ? std::clamp(pcm[1][i], -1.0f, 1.0f) : left;
            float sum = 0.0f;
            for (int c = 0; c < channels; ++c)
                sum += std::clamp(pcm[c][i], -1.0f, 1.0f);
            float* frame = &d->held[size_t(i - skip) * kResampleChannels];
            frame[0] = left;
            frame[1] = right;
            frame[2] = sum / float(channels);
        }
        d->heldFirst = 0;
        d->heldCount = size_t(got - skip);
        return true;
    }
}

// Up to frames source frames (three channels) on the time line. Returns the frames
// delivered, 0 at the end, negative when the stream broke before any.
int sourceRead(VorbisDecoder* d, float* out, int frames)
{
    if (d->broken)
        return -1;
    int done = 0;
    while (done < frames && d->sourceNext < d->sourceLength) {
        if (d->silence > 0) {
            const int n = int(std::min<int64_t>(d->silence, frames - done));
            std::fill(out + size_t(done) * kResampleChannels, out + size_t(done + n) * kResampleChannels, 0.0f);
            d->silence -= n;
            d->sourceNext += n;
            done += n;
            continue;
        }
        if (d->heldCount > 0) {
            const size_t n = std::min<size_t>(d->heldCount, size_t(frames - done));
            std::copy_n(&d->held[d->heldFirst * kResampleChannels], n * kResampleChannels,
                        out + size_t(done) * kResampleChannels);
            d->heldFirst += n;
            d->heldCount -= n;
            d->sourceNext += int64_t(n);
            done += int(n);
            continue;
        }
        if (!decodeMore(d)) {
            if (d->broken)
                break;
            // The data ran out before the stream's end: pages lost near the end, where no
            // later page tells the decoder how much is missing. Silence keeps the length.
            if (!d->holeReported) {
                std::fprintf(stderr, "sound: the tune is damaged at %.1f s; skipping the hole and playing on\n",
                             sourceSeconds(d));
                d->holeReported = true;
            }
            d->silence = d->sourceLength - d->sourceNext;
        }
    }
    if (done == 0 && d->broken)
        return -1;
    return done;
}

// Makes the window hold the source frames up to last (silence past the end).
bool fillWindow(VorbisDecoder* d, int64_t first, int64_t last)
{
    // Drop what is no longer needed, keeping the buffer small.
    if (first > d->windowFirst) {
        const size_t drop = size_t(std::min<int64_t>(first - d->windowFirst, int64_t(d->windowCount)));
        d->window.erase(d->window.begin(), d->window.begin() + long(drop * kResampleChannels));
        d->windowFirst += int64_t(drop);
        d->windowCount -= drop;
    }
    while (d->windowFirst + int64_t(d->windowCount) <= last) {
        const int want = int(std::min<int64_t>(kDecodeFrames, last + 1 - d->windowFirst - int64_t(d->windowCount)));
        const size_t at = d->windowCount * kResampleChannels;
        d->window.resize(at + size_t(want) * kResampleChannels);
        int got = 0;
        if (d->windowFirst + int64_t(d->windowCount) < 0)
            got = int(std::min<int64_t>(want, -(d->windowFirst + int64_t(d->windowCount)))); // before the start
        else if (d->sourceNext < d->sourceLength)
            got = sourceRead(d, d->window.data() + at, want);
        if (got < 0)
            return false;
        if (got == 0 || d->windowFirst + int64_t(d->windowCount) < 0)
            std::fill(d->window.begin() + long(at) + long(std::max(got, 0)) * kResampleChannels, d->window.end(), 0.0f);
        if (got == 0)
            got = want; // past the end: silence
        d->window.resize(at + size_t(got) * kResampleChannels);
        d->windowCount += size_t(got);
    }
    return true;
}

void split(const float* frames, int count, float* stereo, float* mono)
{
    for (int i = 0; i < count; ++i) {
        stereo[2 * i] = frames[i * kResampleChannels];
        stereo[2 * i + 1] = frames[i * kResampleChannels + 1];
        if (mono)
            mono[i] = frames[i * kResampleChannels + 2];
    }
}

} // namespace

size_t oggStreamExtent(const unsigned char* data, size_t size, bool* endsStream)
{
    size_t at = 0, end = 0;
    *endsStream = false;
    while (at < size) {
        if (const size_t length = pageLength(data + at, size - at)) {
            *endsStream = (data[at + 5] & 0x04) != 0;
            at += length;
            end = at;
            continue;
        }
        // Damage or trailing bytes: on to the next capture pattern, if any.
        const void* next = at + 1 < size ? memmem(data + at + 1, size - at - 1, "OggS", 4) : nullptr;
        if (!next)
            break;
        at = size_t(static_cast<const unsigned char*>(next) - data);
    }
    return end;
}

SoundError vorbisOpen(const void* data, size_t size, int mixRate, VorbisDecoder** decoder, const char** reason)
{
    *decoder = nullptr;
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (!data || size == 0) {
        *reason = "the file is empty";
        return SoundError::FileFormat;
    }
    if (size < 4 || std::memcmp(data, "OggS", 4) != 0) {
        *reason = "not an Ogg stream";
        return SoundError::FileFormat;
    }
    bool endsStream = false;
    const size_t extent = oggStreamExtent(bytes, size, &endsStream);
    if (extent == 0 || !startsAsVorbis(bytes, extent)) {
        // Nothing intact to decode: a damaged first page, or another kind of Ogg file.
        *reason = startsAsVorbis(bytes, size) ? "the Vorbis headers are damaged" : "an Ogg stream, but not Vorbis";
        return startsAsVorbis(bytes, size) ? SoundError::FileLoad : SoundError::FileFormat;
    }
    auto* d = new (std::nothrow) VorbisDecoder{};
    if (!d) {
        *reason = "out of memory";
        return SoundError::Memory;
    }
    d->data = bytes;
    d->size = extent;
    const ov_callbacks callbacks = {memoryRead, memorySeek, nullptr, memoryTell};
    // On failure vorbisfile clears the file itself.
    const int opened = ov_open_callbacks(d, &d->file, nullptr, 0, callbacks);
    if (opened != 0) {
        delete d;
        return openError(opened, bytes, size, reason);
    }
    SoundError error = SoundError::None;
    const long links = ov_streams(&d->file);
    static char rateReason[96];
    for (long i = 0; i < links && error == SoundError::None; ++i) {
        const vorbis_info* info = ov_info(&d->file, int(i));
        if (!info || info->channels < 1) {
            *reason = "a stream without channels";
            error = SoundError::FileFormat;
        } else if (i == 0) {
            d->rate = int(info->rate);
            if (info->rate < kMinRate || info->rate > kMaxRate) {
                std::snprintf(rateReason, sizeof rateReason, "a sample rate of %ld Hz, outside %d to %d Hz", info->rate,
                              kMinRate, kMaxRate);
                *reason = rateReason;
                error = SoundError::FileFormat;
            }
        } else if (info->rate != d->rate) {
            *reason = "parts of the stream at different sample rates";
            error = SoundError::FileFormat;
        }
    }
    d->sourceLength = ov_pcm_total(&d->file, -1);
    if (error == SoundError::None && !endsStream) {
        *reason = "the stream is cut short (no end-of-stream page)";
        error = SoundError::FileLoad;
    }
    if (error == SoundError::None && d->sourceLength <= 0) {
        *reason = "no sound in the stream";
        error = SoundError::FileLoad;
    }
    if (error == SoundError::None) {
        d->resampling = d->rate != mixRate;
        d->length = d->resampling ? d->sourceLength * mixRate / d->rate : d->sourceLength;
        try {
            d->held.reserve(size_t(kDecodeFrames) * kResampleChannels);
            d->scratch.resize(size_t(kDecodeFrames) * kResampleChannels);
            if (d->resampling && !resamplerInit(d->resampler, d->rate, mixRate))
                throw std::bad_alloc();
        } catch (...) {
            *reason = "out of memory";
            error = SoundError::Memory;
        }
    }
    if (error != SoundError::None) {
        ov_clear(&d->file);
        delete d;
        return error;
    }
    if (d->resampling)
        vorbisSeek(d, 0);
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

int vorbisSourceRate(const VorbisDecoder* d)
{
    return d->rate;
}

int vorbisRead(VorbisDecoder* d, float* stereo, float* mono, int frames)
{
    int done = 0;
    if (!d->resampling) {
        while (done < frames) {
            const int want = std::min(frames - done, kDecodeFrames);
            const int got = sourceRead(d, d->scratch.data(), want);
            if (got < 0)
                return done > 0 ? done : -1;
            if (got == 0)
                break;
            split(d->scratch.data(), got, stereo + 2 * done, mono ? mono + done : nullptr);
            done += got;
        }
        return done;
    }
    if (d->broken)
        return -1;
    float out[kResampleChannels];
    while (done < frames && d->outNext < d->length) {
        const int n = int(std::min<int64_t>({frames - done, kDecodeFrames, d->length - d->outNext}));
        const int64_t first = resamplerSourceFrame(d->resampler, d->outNext) - d->resampler.half + 1;
        const int64_t last = resamplerSourceFrame(d->resampler, d->outNext + n - 1) + d->resampler.half;
        if (!fillWindow(d, first, last))
            return done > 0 ? done : -1;
        for (int i = 0; i < n; ++i) {
            resamplerFrame(d->resampler, d->outNext + i, d->window.data(), d->windowFirst, out);
            stereo[2 * (done + i)] = std::clamp(out[0], -1.0f, 1.0f);
            stereo[2 * (done + i) + 1] = std::clamp(out[1], -1.0f, 1.0f);
            if (mono)
                mono[done + i] = std::clamp(out[2], -1.0f, 1.0f);
        }
        d->outNext += n;
        done += n;
    }
    return done;
}

bool vorbisSeek(VorbisDecoder* d, int64_t frame)
{
    frame = std::clamp<int64_t>(frame, 0, d->length);
    if (!d->resampling) {
        sourceSeek(d, frame);
        return !d->broken;
    }
    // The window restarts where the first output frame's kernel begins; before the start
    // of the stream it holds silence.
    d->outNext = frame;
    const int64_t first = resamplerSourceFrame(d->resampler, frame) - d->resampler.half + 1;
    sourceSeek(d, std::max<int64_t>(first, 0));
    d->window.clear();
    d->windowFirst = first;
    d->windowCount = 0;
    return !d->broken;
}

// The sound library's core: the streams, the one playback channel, the mixer that outputs
// pull from, the clock of what is heard, and the spectrum. Owns all library state.
//
// The clock: each output buffer is stamped with the time it was taken and the stream frames
// it holds (in segments, since a loop may wrap inside a buffer). A buffer taken at time t is
// heard from t on, so the position heard now is the stamped start plus the frames played
// since, never past the buffer's end. Re-stamping every buffer keeps it free of drift.
#include "platform/sound/sound_internal.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

struct SoundStream {
    VorbisDecoder* decoder; // none for a silent stream
    bool loop;
    int64_t length;   // frames
    int64_t position; // next frame to decode; offline, the position itself
    int endStage;     // 0 playing, 1 the end was reached, 2 the end was reported
    SoundStreamCallback callback;
    void* userData;
};

namespace
{

constexpr int kBufferFrames = 1024;
constexpr int64_t kSilentStreamSeconds = 24 * 3600; // "without end", yet its milliseconds fit an int
constexpr int kRingFrames = 16384;                  // mono frames of what was handed out, for the spectrum
constexpr int kMaxSegments = 8;

struct Segment {
    int outOffset; // first output frame of the buffer holding it
    int count;
    int64_t streamFrame;
};

struct Stamp {
    int64_t timeNs;
    uint64_t outStart; // output frames handed out before this buffer
    int outFrames;     // 0 holds the clock (after a seek or a pause)
    SoundStream* stream;
    int64_t holdFrame; // position when no segment covers the moment
    int64_t delivered; // stream frame past this buffer's data
    int segmentCount;
    Segment segments[kMaxSegments];
};

bool initialised = false;
SoundOutput output = SoundOutput::Device;
SoundOutput requestedOutput = SoundOutput::Device;
int mixRate = 0;
SoundError lastError = SoundError::None;
const char* errorDetail = "";
std::vector<SoundStream*> streams;

// The decoder lock guards the streams and the channel; the stamp lock only the stamp, so
// reading the clock never waits for a decode. Order: decoder, then stamp.
std::mutex decoderLock;
std::mutex stampLock;
SoundStream* channel = nullptr;
bool channelPaused = false;
Stamp stamp{};
uint64_t outputFrames = 0;

float ring[kRingFrames];
float mixStereo[2 * kBufferFrames];
float mixMono[kBufferFrames];
float spectrumInput[kSpectrumSize];
float spectrumStereo[2 * kSpectrumSize];
float spectrum[kSpectrumBins];

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool fail(SoundError error)
{
    lastError = error;
    errorDetail = "";
    return false;
}

bool ready()
{
    return initialised || fail(SoundError::NotInitialised);
}

// The decoder calls, with a silent stream's frames all zero.
int streamRead(SoundStream* s, float* stereo, float* mono, int frames)
{
    if (s->decoder)
        return vorbisRead(s->decoder, stereo, mono, frames);
    std::fill(stereo, stereo + 2 * frames, 0.0f);
    if (mono)
        std::fill(mono, mono + frames, 0.0f);
    return frames;
}

bool streamSeek(SoundStream* s, int64_t frame)
{
    return !s->decoder || vorbisSeek(s->decoder, frame);
}

// Rounded up, so that the position read back after a seek is the millisecond asked for.
int64_t msToFrames(int64_t ms)
{
    return ms >= 0 ? (ms * mixRate + 999) / 1000 : -((-ms * mixRate) / 1000);
}

// Output frames of the stamped buffer played by now.
int playedFrames(const Stamp& s, int64_t now)
{
    const int64_t played = (now - s.timeNs) * mixRate / 1000000000;
    return int(std::clamp<int64_t>(played, 0, s.outFrames));
}

int64_t heardFrame(const Stamp& s, int played)
{
    int64_t frame = s.holdFrame;
    for (int i = 0; i < s.segmentCount && s.segments[i].outOffset <= played; ++i)
        frame = s.segments[i].streamFrame + std::min(played - s.segments[i].outOffset, s.segments[i].count);
    return frame;
}

Stamp readStamp()
{
    std::lock_guard<std::mutex> hold(stampLock);
    return stamp;
}

// Freezes the clock at a stream frame until the next buffer; decoder lock held.
void holdClock(SoundStream* s, int64_t frame)
{
    std::lock_guard<std::mutex> hold(stampLock);
    const int64_t now = nowNs();
    stamp.outStart += uint64_t(playedFrames(stamp, now));
    stamp.timeNs = now;
    stamp.outFrames = 0;
    stamp.stream = s;
    stamp.holdFrame = frame;
    stamp.segmentCount = 0;
}

// Moves a stream to a frame: negative plays from 0, past the end wraps or ends it.
// Decoder lock held. Returns true when this ends a non-looping stream.
bool placeStream(SoundStream* s, int64_t frame, bool moveDecoder)
{
    frame = std::max<int64_t>(frame, 0);
    if (frame >= s->length) {
        if (!s->loop) {
            s->position = s->length;
            s->endStage = 1;
            return true;
        }
        frame %= s->length;
    }
    s->position = frame;
    s->endStage = 0;
    if (moveDecoder)
        streamSeek(s, frame);
    return false;
}

// Decodes the channel's next frames into the mix buffers, recording segments.
void decodeInto(SoundStream* s, int frames, Stamp& next)
{
    int done = 0;
    bool wrappedEmpty = false;
    while (done < frames && s->endStage == 0) {
        const int64_t room = s->length - s->position;
        const int want = int(std::min<int64_t>(frames - done, std::max<int64_t>(room, 0)));
        const int got = want > 0 ? streamRead(s, mixStereo + 2 * done, mixMono + done, want) : 0;
        if (got > 0) {
            if (next.segmentCount < kMaxSegments)
                next.segments[next.segmentCount++] = {done, got, s->position};
            else
                next.segments[kMaxSegments - 1].count += got;
            s->position += got;
            done += got;
            wrappedEmpty = false;
            continue;
        }
        // The end of the data, or a break in it that the decoder cannot get past (it has said
        // so); holes it plays over by itself.
        if (!s->loop || wrappedEmpty) {
            if (!s->loop)
                s->endStage = 1;
            break;
        }
        streamSeek(s, 0);
        s->position = 0;
        wrappedEmpty = true;
    }
    if (!s->loop && s->position >= s->length)
        s->endStage = std::max(s->endStage, 1);
    std::fill(mixStereo + 2 * done, mixStereo + 2 * frames, 0.0f);
    std::fill(mixMono + done, mixMono + frames, 0.0f);
}

} // namespace

void soundMix(float* out, int frames)
{
    const int64_t takenAt = nowNs();
    SoundStreamCallback endCallback = nullptr;
    SoundStream* ended = nullptr;
    void* endUser = nullptr;
    {
        std::lock_guard<std::mutex> hold(decoderLock);
        Stamp next{};
        next.timeNs = takenAt;
        next.stream = channel;
        for (int first = 0; first < frames; first += kBufferFrames) {
            const int n = std::min(kBufferFrames, frames - first);
            SoundStream* s = channel;
            if (s && !channelPaused) {
                // The end reached in an earlier buffer has now been heard.
                if (s->endStage == 1) {
                    s->endStage = 2;
                    endCallback = s->callback;
                    endUser = s->userData;
                    ended = s;
                }
                if (first == 0)
                    next.holdFrame = s->position;
                const int before = next.segmentCount;
                decodeInto(s, n, next);
                for (int i = before; i < next.segmentCount; ++i)
                    next.segments[i].outOffset += first;
            } else {
                if (s && first == 0)
                    next.holdFrame = s->position;
                std::fill(mixStereo, mixStereo + 2 * n, 0.0f);
                std::fill(mixMono, mixMono + n, 0.0f);
            }
            std::copy(mixStereo, mixStereo + 2 * n, out + 2 * first);
            for (int i = 0; i < n; ++i)
                ring[(outputFrames + uint64_t(first + i)) % kRingFrames] = mixMono[i];
        }
        next.outStart = outputFrames;
        next.outFrames = channel && !channelPaused ? frames : 0;
        next.delivered = channel ? channel->position : 0;
        outputFrames += uint64_t(frames);
        std::lock_guard<std::mutex> holdStamp(stampLock);
        stamp = next;
    }
    if (endCallback)
        endCallback(ended, nullptr, 0, endUser);
}

bool soundInit(int rate, SoundOutput wanted)
{
    if (initialised) {
        if (rate == mixRate && wanted == requestedOutput)
            return true;
        return fail(SoundError::AlreadyInitialised);
    }
    if (rate < 8000 || rate > 192000)
        return fail(SoundError::InvalidParam);
    if (!spectrumInit())
        return fail(SoundError::Memory);
    mixRate = rate;
    requestedOutput = wanted;
    output = wanted;
    channel = nullptr;
    channelPaused = false;
    outputFrames = 0;
    stamp = Stamp{};
    std::fill(ring, ring + kRingFrames, 0.0f);
    const char* forced = std::getenv("PLIX_SOUND");
    if (wanted == SoundOutput::Device && forced && std::strcmp(forced, "silent") == 0) {
        std::fprintf(stderr, "sound: PLIX_SOUND=silent, playing silently\n");
        output = SoundOutput::Silent;
    } else if (wanted == SoundOutput::Device) {
        const char* reason = "unknown reason";
        if (!outputDeviceOpen(rate, kBufferFrames, &reason)) {
            std::fprintf(stderr, "sound: no output device (%s), playing silently\n", reason);
            output = SoundOutput::Silent;
        }
    }
    if (output == SoundOutput::Silent && !outputSilentOpen(rate, kBufferFrames)) {
        spectrumClose();
        return fail(SoundError::Init);
    }
    initialised = true;
    lastError = SoundError::None;
    return true;
}

void soundClose()
{
    if (!initialised)
        return;
    // Stop the output first: after this no mix runs.
    if (output == SoundOutput::Device)
        outputDeviceClose();
    else if (output == SoundOutput::Silent)
        outputSilentClose();
    for (SoundStream* s : streams) {
        vorbisClose(s->decoder);
        delete s;
    }
    streams.clear();
    channel = nullptr;
    stamp = Stamp{};
    spectrumClose();
    initialised = false;
}

SoundError soundGetError()
{
    return lastError;
}

const char* soundGetErrorDetail()
{
    return errorDetail;
}

SoundOutput soundGetOutput()
{
    return output;
}

int soundGetBufferFrames()
{
    return initialised && output != SoundOutput::Offline ? kBufferFrames : 0;
}

SoundStream* soundStreamOpen(const void* data, size_t size, bool loop)
{
    if (!ready())
        return nullptr;
    VorbisDecoder* decoder = nullptr;
    const char* reason = "";
    const SoundError error = vorbisOpen(data, size, mixRate, &decoder, &reason);
    if (error != SoundError::None) {
        fail(error);
        errorDetail = reason;
        return nullptr;
    }
    auto* s = new (std::nothrow) SoundStream{decoder, loop, vorbisLength(decoder), 0, 0, nullptr, nullptr};
    if (!s) {
        vorbisClose(decoder);
        fail(SoundError::Memory);
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(decoderLock);
    streams.push_back(s);
    return s;
}

SoundStream* soundStreamOpenSilent()
{
    if (!ready())
        return nullptr;
    auto* s = new (std::nothrow) SoundStream{nullptr, false, kSilentStreamSeconds * mixRate, 0, 0, nullptr, nullptr};
    if (!s) {
        fail(SoundError::Memory);
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(decoderLock);
    streams.push_back(s);
    return s;
}

void soundStreamClose(SoundStream* s)
{
    if (!s || !initialised)
        return;
    std::lock_guard<std::mutex> hold(decoderLock);
    const auto found = std::find(streams.begin(), streams.end(), s);
    if (found == streams.end())
        return;
    streams.erase(found);
    if (channel == s) {
        channel = nullptr;
        std::lock_guard<std::mutex> holdStamp(stampLock);
        stamp.stream = nullptr;
        stamp.outFrames = 0;
        stamp.segmentCount = 0;
    }
    vorbisClose(s->decoder);
    delete s;
}

void soundStreamSetEndCallback(SoundStream* s, SoundStreamCallback callback, void* userData)
{
    if (!s || !ready())
        return;
    std::lock_guard<std::mutex> hold(decoderLock);
    s->callback = callback;
    s->userData = userData;
}

int soundStreamPlay(SoundStream* s, bool paused)
{
    if (!ready())
        return -1;
    if (!s) {
        fail(SoundError::InvalidParam);
        return -1;
    }
    std::lock_guard<std::mutex> hold(decoderLock);
    if (channel && channel != s) {
        fail(SoundError::ChannelAlloc);
        return -1;
    }
    if (channel != s) {
        channel = s;
        holdClock(s, s->position);
    }
    channelPaused = paused;
    return 0;
}

void soundSetPaused(int channelIndex, bool paused)
{
    if (!ready() || channelIndex != 0)
        return;
    std::lock_guard<std::mutex> hold(decoderLock);
    if (!channel || paused == channelPaused)
        return;
    if (paused && output != SoundOutput::Offline) {
        // Resume from what was heard, not from what the decoder had run ahead to.
        const Stamp now = readStamp();
        const int64_t heard = heardFrame(now, playedFrames(now, nowNs()));
        if (channel->endStage == 0)
            placeStream(channel, heard, true);
        holdClock(channel, heard);
    }
    channelPaused = paused;
}

int soundStreamGetTime(SoundStream* s)
{
    if (!s || !ready())
        return 0;
    int64_t frame = 0;
    const Stamp now = readStamp();
    if (output != SoundOutput::Offline && now.stream == s)
        frame = heardFrame(now, playedFrames(now, nowNs()));
    else {
        std::lock_guard<std::mutex> hold(decoderLock);
        frame = s->position;
    }
    return int(frame * 1000 / mixRate);
}

void soundStreamSetTime(SoundStream* s, int ms)
{
    if (!s || !ready())
        return;
    SoundStreamCallback endCallback = nullptr;
    {
        std::lock_guard<std::mutex> hold(decoderLock);
        const bool offline = output == SoundOutput::Offline;
        const bool ends = placeStream(s, msToFrames(ms), !offline);
        if (offline) {
            // No audio thread offline: the end is reported at once, once per end.
            if (ends) {
                s->endStage = 2;
                endCallback = s->callback;
            }
        } else if (s == channel) {
            holdClock(s, s->position);
        }
    }
    if (endCallback)
        endCallback(s, nullptr, 0, s->userData);
}

int soundStreamGetLengthMs(SoundStream* s)
{
    if (!s || !ready())
        return 0;
    return int(s->length * 1000 / mixRate);
}

int64_t soundStreamGetLengthFrames(SoundStream* s)
{
    return s && ready() ? s->length : 0;
}

int soundStreamReadFrames(SoundStream* s, int64_t firstFrame, float* stereo, int frames)
{
    if (!s || !stereo || frames <= 0 || !ready())
        return 0;
    std::lock_guard<std::mutex> hold(decoderLock);
    if (output != SoundOutput::Offline && s == channel)
        return 0; // the audio thread owns its decoder
    if (firstFrame < 0 || firstFrame >= s->length || !streamSeek(s, firstFrame))
        return 0;
    const int got = streamRead(s, stereo, nullptr, int(std::min<int64_t>(frames, s->length - firstFrame)));
    return std::max(got, 0);
}

const float* soundGetSpectrum()
{
    if (!initialised) {
        std::fill(spectrum, spectrum + kSpectrumBins, 0.0f);
        return spectrum;
    }
    std::fill(spectrumInput, spectrumInput + kSpectrumSize, 0.0f);
    if (output == SoundOutput::Offline) {
        std::lock_guard<std::mutex> hold(decoderLock);
        if (channel) {
            // The 1024 frames that end at the position; before the start is silence.
            const int64_t first = channel->position - kSpectrumSize;
            const int skip = int(std::max<int64_t>(-first, 0));
            if (skip < kSpectrumSize && streamSeek(channel, first + skip)) {
                const int got = streamRead(channel, spectrumStereo, spectrumInput + skip, kSpectrumSize - skip);
                std::fill(spectrumInput + skip + std::max(got, 0), spectrumInput + kSpectrumSize, 0.0f);
            }
        }
    } else {
        // The ring holds far more than a buffer beyond the frames read here, so the audio
        // thread never writes the part being copied.
        const Stamp now = readStamp();
        const uint64_t heard = now.outStart + uint64_t(playedFrames(now, nowNs()));
        for (int i = 0; i < kSpectrumSize; ++i) {
            const int64_t at = int64_t(heard) - kSpectrumSize + i;
            if (at >= 0)
                spectrumInput[i] = ring[uint64_t(at) % kRingFrames];
        }
    }
    spectrumCompute(spectrumInput, spectrum);
    return spectrum;
}

SoundClockProbe soundGetClockProbe()
{
    const Stamp now = readStamp();
    return {now.delivered, now.outStart + uint64_t(now.outFrames)};
}

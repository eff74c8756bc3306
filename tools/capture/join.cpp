// A frame is whole when it starts with the PNG signature and its header and ends with the
// closing chunk; a file cut short by a full disk or a killed writer ends elsewhere. The
// capture itself never leaves such a file under a frame's name, but copies between
// machines can.
#include "tools/capture/join.h"

#include "engine/app/music/music.h"
#include "platform/sound/sound.h"
#include "tools/capture/files.h"
#include "tools/capture/grid.h"
#include "tools/capture/worker.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

// Checks that a whole range of numbered PNG frames is present, then encodes them with the tune
// into one video. runJoin works out the range from the tune's length, passes every frame through
// pngProblem, writes the range's sound to a WAV with writeRangeSound and hands both to the
// session's encoder. The first good frame sets the picture size that the later ones must match and
// that the video format is built from, so the check has to come before the encoder is prepared. A
// stop signal ends the frame check and the sound early.
uint32_t bigEndian(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

std::string baseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// Reads just 36 bytes, the first 24 and the last 12, so a long range is checked quickly; damage in
// between goes unnoticed. An empty result means no problem. runJoin compares against the exact
// word "missing" to count absent frames instead of stopping, so that text must stay the same in
// both places.
std::string pngProblem(const std::string& path, int* width, int* height)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? "missing" : std::strerror(errno);
    uint8_t head[24] = {}, tail[12] = {};
    const off_t size = lseek(fd, 0, SEEK_END);
    // The size is tested first, so a file under 36 bytes never reaches a read at a negative
    // offset.
    const bool read = size >= off_t(sizeof head + sizeof tail) && pread(fd, head, sizeof head, 0) == sizeof head &&
                      pread(fd, tail, sizeof tail, size - off_t(sizeof tail)) == sizeof tail;
    close(fd);
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    static const uint8_t end[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
    if (!read || std::memcmp(head, signature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return "not a PNG file";
    if (std::memcmp(tail, end, sizeof end) != 0)
        return "cut short (no end chunk)";
    // The header chunk's data begins at byte 16, after the 8-byte signature, a 4-byte length and
    // the 4-byte type: width first, then height.
    const int w = int(bigEndian(head + 16)), h = int(bigEndian(head + 20));
    // Zero by zero means no frame has set the size yet; the caller keeps both values from one call
    // to the next.
    if (*width == 0 && *height == 0) {
        *width = w;
        *height = h;
    } else if (w != *width || h != *height) {
        return std::to_string(w) + "x" + std::to_string(h) + ", not " + std::to_string(*width) + "x" +
               std::to_string(*height) + " as the first frame";
    }
    return "";
}

bool writeRangeSound(WavWriter* wav, FrameRange range, int fps)
{
    // Both ends come from the absolute frame number, not from a length, so rounding does not add
    // up and neighbouring ranges meet without a gap or overlap. Frames 0 to 60 at 60 fps give
    // samples 0 to 44100: five chunks of 8192 and one of 3140.
    const int64_t first = frameSample(range.first, fps);
    const int64_t end = frameSample(range.end, fps);
    constexpr int kChunk = 8192;
    std::vector<float> buffer(size_t(kChunk) * 2);
    bool ok = true;
    for (int64_t at = first; at < end && ok && !stopSignal; at += kChunk) {
        const int want = int(std::min<int64_t>(kChunk, end - at));
        const int got = soundStreamReadFrames(musicStream, at, buffer.data(), want);
        // A short or failed read is filled up with silence, so the sound keeps the length of the
        // pictures. The max guards against a negative count.
        std::fill(buffer.begin() + size_t(std::max(got, 0)) * 2, buffer.begin() + size_t(want) * 2, 0.0f);
        ok = wavWrite(wav, buffer.data(), want);
    }
    return ok && !stopSignal;
}

int runJoin(Session& session, const CaptureOptions& o)
{
    const auto startTime = std::chrono::steady_clock::now();
    // The stream must be started first, because its length bounds the range and writeRangeSound
    // reads from it later.
    plixMusicStartOffline(kTunePath, kDemoTempo, 0);
    const int64_t tuneMs = soundStreamGetLengthMs(musicStream);
    const FrameRange range = captureRange(o.startBlocks, o.endBlocks, o.fps, tuneMs);
    session.range = range;
    if (range.count() == 0) {
        std::fprintf(
            stderr, "%s\n",
            captureErrorLine("no frame of the " + std::to_string(o.fps) + " fps grid lies in the range").c_str());
        return 2;
    }

    // Every frame, before anything is encoded.
    int width = 0, height = 0;
    int64_t missing = 0, firstMissing = -1;
    for (int64_t k = range.first; k < range.end; ++k) {
        if (stopSignal)
            return session.fail("");
        const std::string path = framePath(o.joinDir, k);
        const std::string problem = pngProblem(path, &width, &height);
        if (problem == "missing") {
            // Missing frames are counted to the end so that one message can give the total and the
            // first; a damaged frame or one of another size stops the join at once.
            if (missing++ == 0)
                firstMissing = k;
        } else if (!problem.empty()) {
            return session.fail(path + " is " + problem);
        }
    }
    if (missing > 0)
        return session.fail(std::to_string(missing) + " of the " + std::to_string(range.count()) +
                            " frames are missing from " + o.joinDir + ", the first " +
                            baseName(framePath(o.joinDir, firstMissing)));
    VideoFormat format{width, height, o.fps, o.lossless, 0};
    std::string ffmpeg;
    if (const int code = session.prepareVideo(o.videoPath, format, &ffmpeg))
        return code;
    if (!o.quiet)
        std::fprintf(stderr, "ombravel-capture: all %lld frames of %dx%d are there; encoding %s\n",
                     static_cast<long long>(range.count()), width, height, o.videoPath.c_str());

    // The sound of the range, as a capture of the whole range writes it.
    const std::string wavPath = session.segmentDir + "/tune.wav";
    {
        WavWriter* wav = wavOpen(wavPath, kMixRate);
        if (!wav)
            return session.fail("cannot write " + wavPath + ": " + std::strerror(errno));
        const bool ok = writeRangeSound(wav, range, o.fps);
        // Taken before wavClose, whose own calls can change errno. A full disk may show at either
        // point, so both values are tested below.
        const int saved = errno;
        // wavClose comes first in the condition so that it runs, and frees the writer, even when
        // the sound failed.
        if (!wavClose(wav) || !ok) {
            if (stopSignal)
                return session.fail("");
            if (saved == ENOSPC || errno == ENOSPC)
                return session.failDiskFull(o.videoPath, 0);
            return session.fail("cannot write " + wavPath + ": " + std::strerror(saved));
        }
    }
    session.drawing = true;
    // An eighth of a byte per pixel: 115200 bytes for a 1280x720 frame.
    session.frameBytesGuess = int64_t(width) * height / 8;
    if (const int code = session.encode(
            joinCommand(ffmpeg, format, o.joinDir, range.first, range.count(), wavPath, session.partialVideo),
            o.videoPath))
        return code;
    session.cleanUp();
    plixMusicClose();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - startTime).count();
    std::printf("ombravel-capture: %lld frames of %dx%d at %d fps joined in %.1f s (%.1f fps) into %s\n",
                static_cast<long long>(range.count()), width, height, o.fps, seconds,
                double(range.count()) / std::max(seconds, 1e-9), o.videoPath.c_str());
    return 0;
}

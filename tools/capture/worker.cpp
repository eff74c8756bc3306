// A worker starts up through the demo's own start-up (demo/startup.h), minus the dialog,
// the window and the pause: the same checks, overlay, shaders and assets on a headless
// pbuffer, and the music on the offline clock. Every frame is Director() at the frame's stream position.
#include "tools/capture/worker.h"

#include "demo/assets.h"
#include "demo/director.h"
#include "demo/startup.h"
#include "engine/app/music/music.h"
#include "engine/app/shell/settings.h"
#include "engine/app/shell/window.h"
#include "engine/base/gl.h"
#include "engine/base/globals.h"
#include "engine/graphics/render/frame.h"
#include "platform/window/window_headless.h"
#include "tools/capture/downscale.h"
#include "tools/capture/files.h"
#include "tools/capture/grid.h"
#include "tools/capture/protocol.h"
#include "tools/capture/video.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

int64_t microsSince(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t).count();
}

// The peak resident memory of this process so far (VmHWM).
int64_t peakResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            int64_t kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

int64_t fileSize(const std::string& path)
{
    struct stat st {
    };
    return stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : 0;
}

// The first error the frame raised; the queue is drained so the next frame starts clean.
uint32_t takeGLError()
{
    uint32_t first = 0;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
        if (!first)
            first = e;
    return first;
}

void startUp(const CaptureOptions& o, int fps)
{
    // One display mode, the capture's drawn size, chosen as the dialog would choose it.
    // Windowed: the pbuffer is the whole "screen", so nothing is switched.
    const DisplayMode mode = {"capture", o.width * o.supersample, o.height * o.supersample, 32, fps};
    headlessSetModes(&mode, 1, 0);
    displayModeIndex = 0;
    fullscreen = 0;
    loopDemo = 0;
    antiAlias = o.antiAlias ? 1 : 0;
    setAspectChoice(o.aspectChoice);

    loadDemo(DemoClock::Offline);
    // The player's pause shows one presented frame before the music; so does this.
    resetFrameState(&clearOnly);
    plixSwapBuffers();
    startDemoMusic(DemoClock::Offline);
}

// One pass of the demo's frame loop at frame k's position.
void drawFrame(int64_t k, int fps)
{
    plixMusicSetOfflineTime(int(frameMs(k, fps)));
    polygonCount = 0;
    vertexCount = 0;
    Director();
}

// The back buffer as RGB rows, top row first.
void readFrame(int width, int height, std::vector<uint8_t>& rgba, std::vector<uint8_t>& rgb)
{
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = rgba.data() + size_t(height - 1 - y) * width * 4;
        uint8_t* dst = rgb.data() + size_t(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            dst[x * 3 + 0] = src[x * 4 + 0];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
}

struct Written {
    std::string failedPath; // set when the frame could not be written
    int error = 0;          // errno then
    int64_t micros = 0;
    int64_t bytes = 0;
};

bool send(int socket, ReportKind kind, int index, int64_t frame, int64_t draw, int64_t write, uint32_t error,
          int64_t bytes = 0, int64_t encoderKb = 0)
{
    WorkerReport r{};
    r.kind = kind;
    r.worker = index;
    r.frame = frame;
    r.drawMicros = draw;
    r.writeMicros = write;
    r.glError = error;
    r.residentKb = kind == ReportKind::PieceDone ? encoderKb : peakResidentKb();
    r.fileBytes = bytes;
    return writeWhole(socket, &r, sizeof r);
}

// Tells the parent why this worker stops: the file or the reason, and errno. The parent
// words the one line the user sees.
int fail(int socket, int index, int64_t frame, int error, const std::string& text)
{
    WorkerReport r{};
    r.kind = ReportKind::Failed;
    r.worker = index;
    r.frame = frame;
    r.glError = uint32_t(error);
    r.textBytes = int64_t(text.size());
    if (!writeWhole(socket, &r, sizeof r) || !writeWhole(socket, text.data(), text.size()))
        return 1;
    return 1;
}

} // namespace

std::string segmentPath(const std::string& dir, int64_t piece, const VideoFormat& format)
{
    char name[32];
    std::snprintf(name, sizeof name, "/piece-%05lld", static_cast<long long>(piece));
    return dir + name + pieceExtension(format);
}

std::string framePath(const std::string& dir, int64_t k)
{
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06lld.png", static_cast<long long>(k));
    return dir + name;
}

int runWorker(const WorkerSetup& setup, int socket)
{
    const CaptureOptions& o = setup.options;
    const bool video = !setup.ffmpeg.empty();
    std::signal(SIGPIPE, SIG_IGN); // a dead ffmpeg shows as a failed write instead

    // The grain stream's value before any frame; every piece starts from it.
    const uint32_t startSeed = directorSeed;
    const auto startTime = Clock::now();
    startUp(o, o.fps);
    if (!send(socket, ReportKind::Ready, setup.index, 0, microsSince(startTime), 0, takeGLError()))
        return 1;

    const int drawWidth = o.width * o.supersample, drawHeight = o.height * o.supersample;
    std::vector<uint8_t> rgba(size_t(drawWidth) * drawHeight * 4);
    std::vector<uint8_t> drawn(o.supersample > 1 ? size_t(drawWidth) * drawHeight * 3 : 0);
    std::vector<uint8_t> rgb[2] = {std::vector<uint8_t>(size_t(o.width) * o.height * 3),
                                   std::vector<uint8_t>(size_t(o.width) * o.height * 3)};
    for (;;) {
        WorkerOrder order{};
        if (!readWhole(socket, &order, sizeof order))
            return 1; // the parent has gone; it has said why
        if (order.first >= order.end)
            break;

        // Loading has filled every table a scene keeps, so a piece starts at its first
        // frame; only the grain's stream, which moves on with every frame drawn, is put
        // where a whole run has it.
        directorSeed = directorSeedBefore(startSeed, order.first);

        int pipeFd = -1;
        pid_t encoder = -1;
        const std::string segment = video ? segmentPath(setup.segmentDir, order.piece, setup.format) : "";
        const std::string encoderLog = segment + ".log";
        if (video) {
            SpawnOptions how;
            how.stdinFd = &pipeFd;
            how.stderrPath = encoderLog;
            encoder = spawnProcess(pieceCommand(setup.ffmpeg, setup.format, segment), how);
            if (encoder < 0)
                return fail(socket, setup.index, order.first, errno, "cannot start " + setup.ffmpeg);
        }

        // Writing a frame overlaps drawing the next one: one frame in flight, in the other
        // buffer, and its report goes out once it is written.
        std::future<Written> pending;
        int64_t pendingFrame = 0, pendingDraw = 0;
        uint32_t pendingError = 0;
        Written failed;
        auto finishWrite = [&]() {
            if (!pending.valid())
                return true;
            const Written w = pending.get();
            if (!w.failedPath.empty()) {
                failed = w;
                return false;
            }
            return send(socket, ReportKind::Frame, setup.index, pendingFrame, pendingDraw, w.micros, pendingError,
                        w.bytes);
        };
        int slot = 0;
        bool ok = true;
        for (int64_t k = order.first; k < order.end; ++k) {
            const auto t = Clock::now();
            drawFrame(k, o.fps);
            if (o.supersample > 1) {
                readFrame(drawWidth, drawHeight, rgba, drawn);
                downscale(drawn.data(), o.width, o.height, o.supersample, rgb[slot].data());
            } else {
                readFrame(o.width, o.height, rgba, rgb[slot]);
            }
            const int64_t draw = microsSince(t);
            const uint32_t error = takeGLError();
            plixSwapBuffers();

            if (!(ok = finishWrite()))
                break;
            const uint8_t* pixels = rgb[slot].data();
            const size_t bytes = rgb[slot].size();
            const std::string path = video ? segment : framePath(o.outDir, k);
            pending = std::async(std::launch::async, [=, &o, &setup]() {
                const auto w = Clock::now();
                Written result;
                if (video) {
                    if (!writeWhole(pipeFd, pixels, bytes)) {
                        result.failedPath = path;
                        result.error = errno == EPIPE ? 0 : errno;
                    }
                } else if (!writePngWhole(path, setup.owner, o.width, o.height, pixels)) {
                    result.failedPath = path;
                    result.error = errno;
                } else {
                    result.bytes = fileSize(path);
                }
                result.micros = microsSince(w);
                return result;
            });
            pendingFrame = k;
            pendingDraw = draw;
            pendingError = error;
            slot ^= 1;
        }
        if (ok)
            ok = finishWrite();
        if (!ok && failed.failedPath.empty())
            return 1; // the parent has gone
        int64_t encoderKb = 0;
        if (video) {
            close(pipeFd);
            const int code = waitProcess(encoder, &encoderKb);
            if (code != 0 || !ok) {
                // ffmpeg says why on its standard error, kept beside the piece.
                const std::string reason = lastLineOf(encoderLog);
                const int64_t room = freeBytes(setup.segmentDir);
                const bool full =
                    reason.find("No space left") != std::string::npos || (room >= 0 && room < (4ll << 20));
                const int error = full ? ENOSPC : 0;
                return fail(socket, setup.index, failed.failedPath.empty() ? order.first : pendingFrame, error,
                            segment + "\n" + (reason.empty() ? "ffmpeg exit code " + std::to_string(code) : reason));
            }
        } else if (!ok) {
            return fail(socket, setup.index, pendingFrame, failed.error, failed.failedPath);
        }
        if (!send(socket, ReportKind::PieceDone, setup.index, order.end, 0, 0, 0, video ? fileSize(segment) : 0,
                  encoderKb))
            return 1;
    }

    plixMusicClose();
    plixCloseWindow();
    return 0;
}

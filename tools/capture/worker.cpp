// A worker starts up exactly as the demo does, minus the dialog, the window and the
// pause: the same checks, overlay, shaders and loadAssets on a headless pbuffer, and the
// music on the offline clock. Every frame is Director() at the frame's stream position.
#include "tools/capture/worker.h"

#include "demo/assets.h"
#include "demo/director.h"
#include "demo/sphere_shell.h"
#include "engine/geometry/mathx.h"
#include "engine/music/music.h"
#include "engine/render/frame.h"
#include "engine/shell/gl.h"
#include "engine/shell/globals.h"
#include "engine/shell/init.h"
#include "engine/shell/settings.h"
#include "engine/shell/window.h"
#include "platform/window_headless.h"
#include "tools/capture/files.h"
#include "tools/capture/grid.h"
#include "tools/capture/protocol.h"
#include "tools/capture/video.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <future>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

int64_t microsSince(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t).count();
}

int64_t residentKb()
{
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(f);
    return int64_t(resident) * (sysconf(_SC_PAGESIZE) / 1024);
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
    // One display mode, the capture's size, chosen as the dialog would choose it. Windowed:
    // the pbuffer is the whole "screen", so nothing is switched.
    const DisplayMode mode = {"capture", o.width, o.height, 32, fps};
    headlessSetModes(&mode, 1, 0);
    displayModeIndex = 0;
    fullscreen = 0;
    loopDemo = 0;
    antiAlias = o.antiAlias ? 1 : 0;
    setAspectChoice(o.aspectChoice);

    plixInitChosen();
    loadAssets();
    resetFrameState(&clearOnly);
    plixSwapBuffers();
    ++demoStarted;
    resetFrameState(&clearOnly);
    plixMusicStartOffline(kTunePath, kDemoTempo, 0);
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

// Tables filled later than their scene's first call. The particle renderer makes its spin
// tables on the first batch it draws, which is the first frame with sparkles in the sphere
// scene's shell (from local time 1, block 9), not a window's first frame.
std::vector<int64_t> lateFirstUses(int fps)
{
    const int64_t from = firstFrameAt(8.0, fps), to = firstFrameAt(16.0, fps);
    for (int64_t k = from; k < to; ++k)
        if (shellSparkleCount(static_cast<float>(double(frameBlocks(k, fps)) - 8.0)) > 0)
            return {k};
    return {};
}

// directorSeed as it stands before frame k of any run: its start value advanced by the
// Director's two draws per frame, drawn with randomFloat as the Director draws them.
uint32_t directorSeedBefore(uint32_t startSeed, int64_t k)
{
    const uint32_t saved = randomState;
    randomState = startSeed;
    for (int64_t i = 0; i < 2 * k; ++i)
        randomFloat();
    const uint32_t seed = randomState;
    randomState = saved;
    return seed;
}

struct Written {
    std::string error; // empty when the frame was written
    int64_t micros = 0;
};

bool send(int socket, ReportKind kind, int index, int64_t frame, int64_t draw, int64_t write, uint32_t error)
{
    WorkerReport r{};
    r.kind = kind;
    r.worker = index;
    r.frame = frame;
    r.drawMicros = draw;
    r.writeMicros = write;
    r.glError = error;
    r.residentKb = kind == ReportKind::Frame ? residentKb() : 0;
    return writeWhole(socket, &r, sizeof r);
}

int fail(int index, const std::string& text)
{
    std::fprintf(stderr, "ombravel-capture: worker %d: %s\n", index, text.c_str());
    return 1;
}

} // namespace

std::string segmentPath(const std::string& dir, int64_t piece)
{
    char name[32];
    std::snprintf(name, sizeof name, "/piece-%05lld.mp4", static_cast<long long>(piece));
    return dir + name;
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

    std::vector<uint8_t> rgba(size_t(o.width) * o.height * 4);
    std::vector<uint8_t> rgb[2] = {std::vector<uint8_t>(size_t(o.width) * o.height * 3),
                                   std::vector<uint8_t>(size_t(o.width) * o.height * 3)};
    int64_t lastDrawn = -1;
    const std::vector<int64_t> firstUses = lateFirstUses(o.fps);
    for (;;) {
        WorkerOrder order{};
        if (!readWhole(socket, &order, sizeof order))
            return fail(setup.index, "lost the parent process");
        if (order.first >= order.end)
            break;

        for (int64_t k : catchUpFrames(lastDrawn, order.first, o.fps, firstUses)) {
            const auto t = Clock::now();
            directorSeed = directorSeedBefore(startSeed, k);
            drawFrame(k, o.fps);
            plixSwapBuffers();
            lastDrawn = k;
            if (!send(socket, ReportKind::CatchUp, setup.index, k, microsSince(t), 0, takeGLError()))
                return 1;
        }
        directorSeed = directorSeedBefore(startSeed, order.first);

        int pipeFd = -1;
        pid_t encoder = -1;
        const std::string segment = video ? segmentPath(setup.segmentDir, order.piece) : "";
        if (video) {
            encoder = spawnProcess(segmentCommand(setup.ffmpeg, o.width, o.height, o.fps, segment), &pipeFd);
            if (encoder < 0)
                return fail(setup.index, "cannot start " + setup.ffmpeg + ": " + std::strerror(errno));
        }

        // Writing a frame overlaps drawing the next one: one frame in flight, in the other
        // buffer, and its report goes out once it is written.
        std::future<Written> pending;
        int64_t pendingFrame = 0, pendingDraw = 0;
        uint32_t pendingError = 0;
        std::string writeError;
        auto finishWrite = [&]() {
            if (!pending.valid())
                return true;
            const Written w = pending.get();
            if (!w.error.empty()) {
                writeError = w.error;
                return false;
            }
            return send(socket, ReportKind::Frame, setup.index, pendingFrame, pendingDraw, w.micros, pendingError);
        };
        int slot = 0;
        bool ok = true;
        for (int64_t k = order.first; k < order.end; ++k) {
            const auto t = Clock::now();
            drawFrame(k, o.fps);
            readFrame(o.width, o.height, rgba, rgb[slot]);
            const int64_t draw = microsSince(t);
            const uint32_t error = takeGLError();
            plixSwapBuffers();
            lastDrawn = k;

            if (!(ok = finishWrite()))
                break;
            const uint8_t* pixels = rgb[slot].data();
            const size_t bytes = rgb[slot].size();
            const std::string path = video ? segment : framePath(o.outDir, k);
            pending = std::async(std::launch::async, [=, &o]() {
                const auto w = Clock::now();
                Written result;
                if (video) {
                    if (!writeWhole(pipeFd, pixels, bytes))
                        result.error = "ffmpeg stopped taking frames (writing " + path + ")";
                } else if (!writePngFile(path, o.width, o.height, pixels)) {
                    result.error = "cannot write " + path + ": " + std::strerror(errno);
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
        if (!ok) {
            if (video) {
                close(pipeFd);
                waitProcess(encoder);
            }
            return fail(setup.index, writeError.empty() ? "lost the parent process" : writeError);
        }

        if (video) {
            close(pipeFd);
            const int code = waitProcess(encoder);
            if (code != 0)
                return fail(setup.index, "ffmpeg failed (exit code " + std::to_string(code) + ") on " + segment);
        }
        if (!send(socket, ReportKind::PieceDone, setup.index, order.end, 0, 0, 0))
            return 1;
    }

    plixMusicClose();
    plixCloseWindow();
    return 0;
}

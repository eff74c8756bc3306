// A worker starts up exactly as the demo does, minus the dialog, the window and the
// pause: the same checks, overlay, shaders and loadAssets on a headless pbuffer, and the
// music on the offline clock. Every frame is Director() at the frame's stream position.
#include "tools/capture/worker.h"

#include "demo/assets.h"
#include "demo/director.h"
#include "engine/music/music.h"
#include "engine/geometry/mathx.h"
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

    std::vector<uint8_t> rgba(size_t(o.width) * o.height * 4), rgb(size_t(o.width) * o.height * 3);
    int64_t lastDrawn = -1;
    for (;;) {
        WorkerOrder order{};
        if (!readWhole(socket, &order, sizeof order))
            return fail(setup.index, "lost the parent process");
        if (order.first >= order.end)
            break;

        for (int64_t k : catchUpFrames(lastDrawn, order.first, o.fps)) {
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

        for (int64_t k = order.first; k < order.end; ++k) {
            const auto t = Clock::now();
            drawFrame(k, o.fps);
            readFrame(o.width, o.height, rgba, rgb);
            const int64_t draw = microsSince(t);
            const uint32_t error = takeGLError();
            plixSwapBuffers();
            lastDrawn = k;

            const auto w = Clock::now();
            if (video) {
                if (!writeWhole(pipeFd, rgb.data(), rgb.size())) {
                    close(pipeFd);
                    waitProcess(encoder);
                    return fail(setup.index, "ffmpeg stopped taking frames (writing " + segment + ")");
                }
            } else {
                const std::string path = framePath(o.outDir, k);
                if (!writePngFile(path, o.width, o.height, rgb.data()))
                    return fail(setup.index, "cannot write " + path + ": " + std::strerror(errno));
            }
            if (!send(socket, ReportKind::Frame, setup.index, k, draw, microsSince(w), error))
                return 1;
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

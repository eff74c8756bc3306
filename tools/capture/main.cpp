// ombravel-capture: the demo rendered offline into PNG frames and a WAV, or into one video
// through ffmpeg. The parent process parses the arguments, starts the workers (each a
// forked copy of itself with its own headless context), hands out the range piece by
// piece, writes the sound, shows progress and reports the timings.
#include "demo/cmdline.h"
#include "engine/music/music.h"
#include "platform/sound.h"
#include "tools/capture/files.h"
#include "tools/capture/grid.h"
#include "tools/capture/options.h"
#include "tools/capture/protocol.h"
#include "tools/capture/report.h"
#include "tools/capture/video.h"
#include "tools/capture/worker.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

struct Worker {
    pid_t pid = -1;
    int socket = -1;
    bool busy = false;
    bool done = false;
};

std::vector<Worker> workers;

// Set by Ctrl-C or a termination request, so the parent can remove its temporary files;
// the workers, in the same process group, end by themselves.
volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int signal)
{
    interrupted = signal;
}

void stopWorkers()
{
    for (Worker& w : workers)
        if (w.pid > 0) {
            kill(w.pid, SIGTERM);
            waitProcess(w.pid);
            w.pid = -1;
        }
}

int failure(const std::string& text, int code = 1)
{
    std::fprintf(stderr, "ombravel-capture: %s\n", text.c_str());
    stopWorkers();
    return code;
}

bool startWorker(const WorkerSetup& setup)
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return false;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        close(fds[0]);
        for (const Worker& w : workers)
            close(w.socket);
        const int code = runWorker(setup, fds[1]);
        std::fflush(stdout);
        std::fflush(stderr);
        std::exit(code);
    }
    close(fds[1]);
    Worker w;
    w.pid = pid;
    w.socket = fds[0];
    workers.push_back(w);
    return true;
}

// Waits for a worker's start-up; on failure its exit code (its message is already out).
int awaitReady(size_t index, CaptureStats& stats)
{
    WorkerReport r{};
    if (!readWhole(workers[index].socket, &r, sizeof r) || r.kind != ReportKind::Ready) {
        const int code = waitProcess(workers[index].pid);
        workers[index].pid = -1;
        return code == 0 ? 1 : code;
    }
    stats.workers[index].startupMicros = r.drawMicros;
    return 0;
}

// The sound of the range: the tune's frames from the first frame's sample on, silence past
// the tune's end, as many samples as the frames last.
bool writeSound(const std::string& path, FrameRange range, int fps)
{
    WavWriter* wav = wavOpen(path, kMixRate);
    if (!wav)
        return false;
    const int64_t first = frameSample(range.first, fps);
    const int64_t end = frameSample(range.end, fps);
    constexpr int kChunk = 8192;
    std::vector<float> buffer(size_t(kChunk) * 2);
    bool ok = true;
    for (int64_t at = first; at < end && ok; at += kChunk) {
        const int want = int(std::min<int64_t>(kChunk, end - at));
        const int got = soundStreamReadFrames(musicStream, at, buffer.data(), want);
        std::fill(buffer.begin() + size_t(std::max(got, 0)) * 2, buffer.begin() + size_t(want) * 2, 0.0f);
        ok = wavWrite(wav, buffer.data(), want);
    }
    return wavClose(wav) && ok;
}

// Like the demo: data/ is read relative to the working directory, and a start from a
// directory without one moves to the tree whose data/ the build made. The output paths are
// taken relative to where the user started the tool, before any move.
void findData(CaptureOptions& o)
{
    std::error_code ignored;
    o.outDir = std::filesystem::absolute(o.outDir, ignored).string();
    if (!o.videoPath.empty())
        o.videoPath = std::filesystem::absolute(o.videoPath, ignored).string();
    moveToDataRoot("ombravel-capture");
}

int terminalWidth()
{
    winsize ws{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 20)
        return ws.ws_col;
    return 80;
}

} // namespace

int main(int argc, char** argv)
{
    CaptureOptions o;
    std::string error;
    switch (parseCaptureArguments(argc, argv, &o, &error)) {
    case ParseResult::Help:
        std::fputs(captureUsage(), stdout);
        return 0;
    case ParseResult::Bad:
        std::fprintf(stderr, "ombravel-capture: %s\n\n%s", error.c_str(), captureUsage());
        return 2;
    case ParseResult::Run:
        break;
    }
    const auto startTime = Clock::now();
    findData(o);
    struct sigaction action {
    };
    action.sa_handler = onInterrupt;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A worker that died shows as a failed write and then as the end of its socket.
    std::signal(SIGPIPE, SIG_IGN);

    // The grid needs the tempo before the music is opened; the music start sets the same.
    tempoBpm = kDemoTempo;
    FrameRange range = captureRange(o.startBlocks, o.endBlocks, o.fps, INT64_MAX);
    if (range.count() == 0) {
        std::fprintf(stderr, "ombravel-capture: no frame of the %d fps grid lies in [%g, %g)\n\n%s", o.fps,
                     o.startBlocks, o.endBlocks, captureUsage());
        return 2;
    }

    WorkerSetup setup;
    setup.options = o;
    std::string tempDir;
    if (!o.videoPath.empty()) {
        setup.ffmpeg = findOnPath("ffmpeg");
        if (setup.ffmpeg.empty())
            return failure("--video needs ffmpeg on the PATH, and there is none (scripts/setup installs it)");
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ombravel-capture-XXXXXX";
        if (!mkdtemp(pattern.data()))
            return failure("cannot make a temporary directory " + pattern + ": " + std::strerror(errno));
        tempDir = pattern;
        setup.segmentDir = tempDir;
    } else if (!makeDirectories(o.outDir)) {
        return failure("cannot make the output directory " + o.outDir + ": " + std::strerror(errno));
    }
    auto cleanUp = [&] {
        if (!tempDir.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(tempDir, ignored);
        }
    };

    // The first worker starts alone, so a fatal start-up error (missing data, a missing GL
    // feature) is reported once, as the demo reports it.
    CaptureStats stats;
    const int jobs = int(std::min<int64_t>(o.jobs, range.count()));
    stats.workers.resize(size_t(jobs));
    setup.index = 0;
    if (!startWorker(setup)) {
        cleanUp();
        return failure(std::string("cannot start a worker: ") + std::strerror(errno));
    }
    if (const int code = awaitReady(0, stats)) {
        cleanUp();
        stopWorkers();
        return code;
    }
    for (int i = 1; i < jobs; ++i) {
        setup.index = i;
        if (!startWorker(setup)) {
            cleanUp();
            return failure(std::string("cannot start a worker: ") + std::strerror(errno));
        }
    }

    // The parent's own copy of the tune, for its length and the sound file.
    plixMusicStartOffline(kTunePath, kDemoTempo, 0);
    const int64_t tuneMs = soundStreamGetLengthMs(musicStream);
    range = captureRange(o.startBlocks, o.endBlocks, o.fps, tuneMs);
    if (range.count() == 0) {
        cleanUp();
        return failure("the tune ends before the range starts");
    }
    stats.range = range;
    stats.frames.assign(size_t(range.count()), FrameStat{});

    const std::string wavPath = (tempDir.empty() ? o.outDir : tempDir) + "/tune.wav";
    if (!writeSound(wavPath, range, o.fps)) {
        cleanUp();
        return failure("cannot write " + wavPath + ": " + std::strerror(errno));
    }

    const std::vector<FrameRange> pieces = splitRange(range, jobs, tempDir.empty() ? 1 : videoPieceAlignment(o.fps));
    size_t nextPiece = 0;
    auto handOut = [&](size_t index) {
        WorkerOrder order{};
        if (nextPiece < pieces.size()) {
            order.first = pieces[nextPiece].first;
            order.end = pieces[nextPiece].end;
            order.piece = int64_t(nextPiece);
            ++nextPiece;
        }
        workers[index].busy = order.first < order.end;
        return writeWhole(workers[index].socket, &order, sizeof order);
    };

    const bool showProgress = !o.quiet && isatty(STDERR_FILENO);
    int64_t framesDone = 0;
    float lastBlocks = frameBlocks(range.first, o.fps);
    auto lastDraw = Clock::now() - std::chrono::seconds(1);
    const auto renderStart = Clock::now();
    auto drawProgress = [&](bool force) {
        if (!showProgress || (!force && secondsSince(lastDraw) < 0.1))
            return;
        lastDraw = Clock::now();
        const double elapsed = secondsSince(renderStart);
        const double rate = elapsed > 0 ? framesDone / elapsed : 0.0;
        const double left = rate > 0 ? (range.count() - framesDone) / rate : -1.0;
        const std::string line = progressLine(framesDone, range.count(), lastBlocks, rate, left, terminalWidth() - 1);
        std::fprintf(stderr, "\r%s\033[K", line.c_str());
        std::fflush(stderr);
    };

    // Worker 0 is waiting already; the others announce themselves as they come up.
    if (!handOut(0)) {
        cleanUp();
        return failure("lost worker 0");
    }
    size_t running = size_t(jobs);
    while (running > 0) {
        std::vector<pollfd> fds;
        std::vector<size_t> which;
        for (size_t i = 0; i < workers.size(); ++i)
            if (!workers[i].done) {
                fds.push_back({workers[i].socket, POLLIN, 0});
                which.push_back(i);
            }
        if (poll(fds.data(), fds.size(), 200) < 0 && errno != EINTR) {
            cleanUp();
            return failure(std::string("poll: ") + std::strerror(errno));
        }
        if (interrupted) {
            if (showProgress)
                std::fputs("\n", stderr);
            cleanUp();
            return failure("interrupted", 128 + interrupted);
        }
        for (size_t f = 0; f < fds.size(); ++f) {
            if (!(fds[f].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const size_t i = which[f];
            WorkerReport r{};
            if (!readWhole(workers[i].socket, &r, sizeof r)) {
                // The worker has gone: fine once it was told to stop, a failure otherwise.
                const int code = waitProcess(workers[i].pid);
                workers[i].pid = -1;
                workers[i].done = true;
                close(workers[i].socket);
                --running;
                if (code != 0 || workers[i].busy || nextPiece < pieces.size()) {
                    if (showProgress)
                        std::fputs("\n", stderr);
                    cleanUp();
                    return failure("worker " + std::to_string(i) + " failed (exit code " + std::to_string(code) + ")",
                                   code == 0 ? 1 : code);
                }
                continue;
            }
            WorkerStat& ws = stats.workers[i];
            switch (r.kind) {
            case ReportKind::Ready:
                ws.startupMicros = r.drawMicros;
                handOut(i);
                break;
            case ReportKind::CatchUp:
                ++ws.catchUpFrames;
                ws.catchUpMicros += r.drawMicros;
                break;
            case ReportKind::Frame: {
                FrameStat& fs = stats.frames[size_t(r.frame - range.first)];
                fs.drawMicros = r.drawMicros;
                fs.writeMicros = r.writeMicros;
                fs.glError = r.glError;
                if (ws.firstResidentKb == 0)
                    ws.firstResidentKb = r.residentKb;
                ws.lastResidentKb = r.residentKb;
                ++framesDone;
                lastBlocks = frameBlocks(r.frame, o.fps);
                drawProgress(false);
                break;
            }
            case ReportKind::PieceDone:
                handOut(i);
                break;
            }
        }
    }
    drawProgress(true);
    if (showProgress)
        std::fputs("\n", stderr);

    if (!tempDir.empty()) {
        const auto finishStart = Clock::now();
        const std::string list = tempDir + "/pieces.txt";
        std::ofstream out(list);
        for (size_t p = 0; p < pieces.size(); ++p)
            out << "file '" << segmentPath(tempDir, int64_t(p)) << "'\n";
        out.close();
        const pid_t mux = spawnProcess(muxCommand(setup.ffmpeg, list, wavPath, o.videoPath), nullptr);
        const int code = mux < 0 ? 127 : waitProcess(mux);
        cleanUp();
        if (code != 0)
            return failure("ffmpeg could not write " + o.videoPath + " (exit code " + std::to_string(code) + ")");
        stats.finishSeconds = secondsSince(finishStart);
    }
    plixMusicClose();

    stats.wallSeconds = secondsSince(startTime);
    std::fputs(timingReport(stats, o).c_str(), stdout);
    return 0;
}

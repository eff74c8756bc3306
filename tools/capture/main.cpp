// ombravel-capture: the demo rendered offline into PNG frames and a WAV, or into one video
// through ffmpeg. The parent process parses the arguments, checks that the output can be
// written, starts the workers (each a forked copy of itself with its own headless
// context, in a process group of its own), hands out the range piece by piece, writes the
// sound, shows progress and reports the timings. It owns every file the capture makes:
// on any failure or stop signal it ends the workers and their encoders, removes what is
// not whole and says in one line what is left.
#include "demo/cmdline.h"
#include "engine/app/music/music.h"
#include "platform/sound/sound.h"
#include "tools/capture/files.h"
#include "tools/capture/grid.h"
#include "tools/capture/jobs.h"
#include "tools/capture/join.h"
#include "tools/capture/options.h"
#include "tools/capture/protocol.h"
#include "tools/capture/report.h"
#include "tools/capture/session.h"
#include "tools/capture/video.h"
#include "tools/capture/worker.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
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
    FrameRange piece;        // the piece it draws
    int64_t nextInPiece = 0; // its first frame not yet reported
};

std::vector<Worker> workers;

void stopWorkers()
{
    // Each worker leads its own process group, with its encoder in it: one signal ends
    // both, and nothing of theirs prints after the capture has ended.
    for (Worker& w : workers)
        if (w.pid > 0) {
            kill(-w.pid, SIGKILL);
            kill(w.pid, SIGKILL);
            waitProcess(w.pid);
            w.pid = -1;
        }
}

bool startWorker(const WorkerSetup& setup, int rasterizerThreadCount)
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return false;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        // Out of the terminal's reach (the parent decides when workers stop), and gone
        // with the parent even when it is killed outright.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(1);
        for (int s : {SIGINT, SIGTERM, SIGHUP})
            std::signal(s, SIG_DFL);
        close(fds[0]);
        for (const Worker& w : workers)
            close(w.socket);
        setenv("LP_NUM_THREADS", std::to_string(rasterizerThreadCount).c_str(), 0);
        const int code = runWorker(setup, fds[1]);
        std::fflush(stdout);
        std::fflush(stderr);
        // Out without the process teardown: the GL driver keeps its rasterizer, compute and
        // shader-cache threads (and its screen, and the code generator under it) alive to
        // the end, and its EGL layer frees its display records at exit without stopping
        // them; static destructors and library finalisers would then free what those threads
        // and each other still hold. A forked copy also owns none of the parent's exit work.
        _exit(code);
    }
    setpgid(pid, pid);
    close(fds[1]);
    Worker w;
    w.pid = pid;
    w.socket = fds[0];
    workers.push_back(w);
    return true;
}

int terminalWidth()
{
    winsize ws{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 20)
        return ws.ws_col;
    return 80;
}

// The sound of the range: the tune's frames from the first frame's sample on, silence past
// the tune's end, as many samples as the frames last. Written under a partial name.
bool writeSound(Session& session, const std::string& path, FrameRange range, int fps)
{
    const std::string partial = partialPath(path, session.owner);
    WavWriter* wav = wavOpen(partial, kMixRate);
    if (!wav)
        return false;
    bool ok = writeRangeSound(wav, range, fps);
    const int saved = errno;
    ok = wavClose(wav) && ok && !stopSignal;
    if (ok && commitFile(partial, path))
        return true;
    errno = ok ? errno : saved;
    unlink(partial.c_str());
    return false;
}

// Like the demo: data/ is read relative to the working directory, and a start from a
// directory without one moves to the tree whose data/ the build made. The output paths are
// taken relative to where the user started the tool, before any move.
void findData(CaptureOptions& o)
{
    std::error_code ignored;
    o.outDir = std::filesystem::absolute(o.outDir, ignored).lexically_normal().string();
    if (!o.videoPath.empty())
        o.videoPath = std::filesystem::absolute(o.videoPath, ignored).lexically_normal().string();
    if (!o.joinDir.empty())
        o.joinDir = std::filesystem::absolute(o.joinDir, ignored).lexically_normal().string();
    moveToDataRoot("ombravel-capture");
}

// The frames a worker still has to draw of its piece.
std::vector<FrameRange> busyLeft()
{
    std::vector<FrameRange> left;
    for (const Worker& w : workers)
        if (w.busy && !w.done)
            left.push_back({w.nextInPiece, w.piece.end});
    return left;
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
        std::fprintf(stderr, "%s\n", captureErrorLine(error).c_str());
        return 2;
    case ParseResult::Run:
        break;
    }
    const auto startTime = Clock::now();
    findData(o);
    catchStopSignals();
    // A worker that died shows as a failed write and then as the end of its socket.
    std::signal(SIGPIPE, SIG_IGN);

    Session session;
    session.owner = getpid();
    session.quiet = o.quiet;

    // The grid needs the tempo before the music is opened; the music start sets the same.
    tempoBpm = kDemoTempo;
    if (!o.joinDir.empty())
        return runJoin(session, o);

    const FrameRange whole = captureRange(o.startBlocks, o.endBlocks, o.fps, INT64_MAX);
    FrameRange range = partOfRange(whole, o.partIndex, o.partCount);
    if (range.count() == 0) {
        std::fprintf(stderr, "%s\n",
                     captureErrorLine("no frame of the " + std::to_string(o.fps) + " fps grid lies in the range" +
                                      (o.partCount > 1 ? " for this part" : ""))
                         .c_str());
        return 2;
    }

    // Everything that can be checked is checked before the first frame is drawn.
    WorkerSetup setup;
    setup.options = o;
    setup.owner = session.owner;
    const int cores = usableCores();
    const bool video = !o.videoPath.empty();
    const int64_t perWorkerKb =
        workerMemoryKb(o.width * o.supersample, o.height * o.supersample, o.width, o.height, video, o.lossless);
    const JobChoice choice = chooseJobs(o.jobs, cores, availableMemoryKb(), perWorkerKb);
    const int64_t pieceAlign = video ? videoPieceAlignment(o.fps) : 1;
    // A short range may give fewer pieces than workers; the others would only start up.
    const int jobs = int(std::min<size_t>(size_t(choice.jobs), splitRange(range, choice.jobs, pieceAlign).size()));
    setup.format = {o.width, o.height, o.fps, o.lossless, encoderThreads(jobs, cores)};
    if (video) {
        if (const int code = session.prepareVideo(o.videoPath, setup.format, &setup.ffmpeg))
            return code;
        setup.segmentDir = session.segmentDir;
    } else if (const int code = session.prepareFrames(o.outDir, range)) {
        return code;
    }
    if (choice.limitedByMemory && !o.quiet)
        std::fprintf(stderr, "ombravel-capture: %d workers, as many as fit in the free memory (about %s each)\n",
                     choice.jobs, readableBytes(perWorkerKb * 1024).c_str());

    // The first worker starts alone, so a fatal start-up error (missing data, a missing GL
    // feature) is reported once, as the demo reports it.
    CaptureStats stats;
    stats.memoryLimited = choice.limitedByMemory;
    stats.workers.resize(size_t(jobs));
    setup.index = 0;
    session.stopWorkers = stopWorkers;
    const int threads = rasterizerThreads(jobs, cores);
    if (!startWorker(setup, threads))
        return session.fail(std::string("cannot start a worker: ") + std::strerror(errno));
    auto awaitReady = [&](size_t index) {
        WorkerReport r{};
        if (!session.waitReadable(workers[index].socket))
            return -1;
        if (!readWhole(workers[index].socket, &r, sizeof r) || r.kind != ReportKind::Ready) {
            const int code = waitProcess(workers[index].pid);
            workers[index].pid = -1;
            return code == 0 ? 1 : code;
        }
        stats.workers[index].startupMicros = r.drawMicros;
        return 0;
    };
    if (const int code = awaitReady(0)) {
        if (code < 0)
            return session.fail("");
        session.cleanUp();
        stopWorkers();
        return code; // the worker has said why, as the demo says it
    }
    for (int i = 1; i < jobs; ++i) {
        setup.index = i;
        if (!startWorker(setup, threads))
            return session.fail(std::string("cannot start a worker: ") + std::strerror(errno));
    }

    // The parent's own copy of the tune, for its length and the sound file.
    plixMusicStartOffline(kTunePath, kDemoTempo, 0);
    const int64_t tuneMs = soundStreamGetLengthMs(musicStream);
    range = partOfRange(captureRange(o.startBlocks, o.endBlocks, o.fps, tuneMs), o.partIndex, o.partCount);
    if (range.count() == 0)
        return session.fail("the tune ends before the range starts");
    session.range = range;
    stats.range = range;
    stats.frames.assign(size_t(range.count()), FrameStat{});
    if (stopSignal)
        return session.fail("");

    // A part of a range leaves the sound to the join, which knows the whole range.
    const std::string wavPath = (video ? session.segmentDir : o.outDir) + "/tune.wav";
    if (o.partCount == 1 && !writeSound(session, wavPath, range, o.fps)) {
        if (stopSignal)
            return session.fail("");
        if (errno == ENOSPC || errno == EDQUOT)
            return session.failDiskFull(wavPath, (frameSample(range.end, o.fps) - frameSample(range.first, o.fps)) * 4);
        return session.fail("cannot write " + wavPath + ": " + std::strerror(errno));
    }

    const std::vector<FrameRange> pieces = splitRange(range, jobs, pieceAlign);
    TimeLeft timeLeft(range, o.fps);
    size_t nextPiece = 0;
    auto handOut = [&](size_t index) {
        WorkerOrder order{};
        if (nextPiece < pieces.size()) {
            order.first = pieces[nextPiece].first;
            order.end = pieces[nextPiece].end;
            order.piece = int64_t(nextPiece);
            ++nextPiece;
        }
        Worker& w = workers[index];
        w.busy = order.first < order.end;
        w.piece = {order.first, order.end};
        w.nextInPiece = order.first;
        return writeWhole(w.socket, &order, sizeof order);
    };

    const bool onTerminal = isatty(STDERR_FILENO);
    const bool showBar = !o.quiet && onTerminal;
    const bool showLines = !o.quiet && !onTerminal;
    const int64_t total = range.count();
    int64_t framesDone = 0, lowest = 0, bytesDone = 0;
    std::vector<uint8_t> done(size_t(total), 0);
    stats.etaChecks = {{0.1}, {0.5}, {0.9}};
    auto lastShown = Clock::now();
    int64_t lastShownDone = 0;
    const auto drawStart = Clock::now();
    session.drawing = true;
    auto showProgress = [&](bool force) {
        const double elapsed = secondsSince(drawStart);
        for (EtaCheck& c : stats.etaChecks)
            if (c.at < 0 && framesDone >= int64_t(c.fraction * double(total)) && framesDone < total) {
                c.at = elapsed;
                c.predicted = timeLeft.secondsLeft(elapsed, busyLeft());
            }
        if ((!showBar && !showLines) || (force && showLines && lastShownDone == framesDone))
            return;
        const double since = secondsSince(lastShown);
        if (showBar ? !force && since < 0.1 : !force && since < 10.0 && (framesDone - lastShownDone) * 10 < total)
            return;
        lastShown = Clock::now();
        lastShownDone = framesDone;
        const double rate = elapsed > 0 ? double(framesDone) / elapsed : 0.0;
        const double left = framesDone == total ? 0.0 : timeLeft.secondsLeft(elapsed, busyLeft());
        const float blocks = frameBlocks(range.first + std::min(lowest, total - 1), o.fps);
        if (showBar) {
            const std::string line = progressLine(framesDone, total, blocks, rate, left, terminalWidth() - 1);
            std::fprintf(stderr, "\r%s\033[K", line.c_str());
        } else {
            std::fprintf(stderr, "%s\n", plainProgressLine(framesDone, total, blocks, rate, left).c_str());
        }
        std::fflush(stderr);
    };
    auto endBar = [&] {
        if (showBar)
            std::fputs("\n", stderr);
    };

    // Worker 0 is waiting already; the others announce themselves as they come up.
    if (!handOut(0))
        return session.fail("lost worker 0");
    size_t running = size_t(jobs);
    while (running > 0) {
        std::vector<pollfd> fds;
        std::vector<size_t> which;
        for (size_t i = 0; i < workers.size(); ++i)
            if (!workers[i].done) {
                fds.push_back({workers[i].socket, POLLIN, 0});
                which.push_back(i);
            }
        if (poll(fds.data(), fds.size(), 100) < 0 && errno != EINTR) {
            endBar();
            return session.fail(std::string("poll: ") + std::strerror(errno));
        }
        if (stopSignal) {
            endBar();
            return session.fail("");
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
                    endBar();
                    // Where it was says whether it died starting up, drawing or on its way out.
                    const std::string where = workers[i].busy
                                                  ? " (at frame " + std::to_string(workers[i].nextInPiece) + ")"
                                              : nextPiece < pieces.size() ? " (starting up)"
                                                                          : " (after its last piece)";
                    const std::string how = code > 128
                                                ? "was killed (signal " + std::to_string(code - 128) + ")"
                                                : "stopped unexpectedly (exit code " + std::to_string(code) + ")";
                    return session.fail("worker " + std::to_string(i) + where + " " + how, code == 0 ? 1 : code);
                }
                continue;
            }
            WorkerStat& ws = stats.workers[i];
            switch (r.kind) {
            case ReportKind::Ready:
                ws.startupMicros = r.drawMicros;
                handOut(i);
                break;
            case ReportKind::Frame: {
                if (r.frame < range.first || r.frame >= range.end)
                    break;
                const size_t at = size_t(r.frame - range.first);
                FrameStat& fs = stats.frames[at];
                fs.drawMicros = r.drawMicros;
                fs.writeMicros = r.writeMicros;
                fs.glError = r.glError;
                fs.fileBytes = r.fileBytes;
                bytesDone += r.fileBytes;
                ws.peakKb = std::max(ws.peakKb, r.residentKb);
                workers[i].nextInPiece = r.frame + 1;
                done[at] = 1;
                while (lowest < total && done[size_t(lowest)])
                    ++lowest;
                ++framesDone;
                timeLeft.frameDone(r.frame, r.drawMicros, secondsSince(drawStart));
                session.framesDone = framesDone;
                session.bytesDone = bytesDone;
                showProgress(false);
                break;
            }
            case ReportKind::PieceDone:
                ws.encoderPeakKb = std::max(ws.encoderPeakKb, r.residentKb);
                bytesDone += r.fileBytes;
                session.bytesDone = bytesDone;
                handOut(i);
                break;
            case ReportKind::Failed: {
                std::string text(size_t(std::clamp<int64_t>(r.textBytes, 0, 1 << 16)), '\0');
                readWhole(workers[i].socket, text.data(), text.size());
                endBar();
                return session.failWorker(text, int(r.glError), video);
            }
            }
        }
    }
    showProgress(true);
    endBar();
    stats.drawSeconds = secondsSince(drawStart);

    if (video) {
        const auto finishStart = Clock::now();
        const std::string list = session.segmentDir + "/pieces.txt";
        std::ofstream out(list);
        for (size_t p = 0; p < pieces.size(); ++p)
            out << "file '" << segmentPath(session.segmentDir, int64_t(p), setup.format) << "'\n";
        out.close();
        if (const int code = session.encode(muxCommand(setup.ffmpeg, setup.format, list, wavPath, session.partialVideo),
                                            o.videoPath))
            return code;
        stats.finishSeconds = secondsSince(finishStart);
        stats.codecs = codecSummary(setup.format, o.videoPath);
        stats.output = o.videoPath;
    } else {
        stats.output = o.outDir + "/";
    }
    session.cleanUp();
    plixMusicClose();

    stats.wallSeconds = secondsSince(startTime);
    if (!o.quiet)
        std::fputs(timingReport(stats, o, jobs).c_str(), stdout);
    std::printf("%s\n", resultLine(stats, o).c_str());
    return 0;
}

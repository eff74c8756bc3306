// Every wait of the capture's parent is a short poll, so a stop signal is acted on within
// a tenth of a second in any phase.
#include "tools/capture/session.h"

#include "tools/capture/files.h"
#include "tools/capture/options.h"
#include "tools/capture/report.h"
#include "tools/capture/worker.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

// Checks a capture's output before anything is drawn, runs the ffmpeg processes the parent needs
// itself, and ends a failed capture with one line on stderr. prepareFrames or prepareVideo comes
// first and records the paths that encode, fail and cleanUp work on. The signal handler only
// stores a number here, and the wait loops look at it between short sleeps. failDiskFull and
// failWorker word a reason and hand it to fail, which stops the workers, cleans up and then
// prints.
volatile std::sig_atomic_t stopSignal = 0;

namespace
{

void onStop(int signal)
{
    // Little else is allowed inside a signal handler, so stopping and printing are left to the
    // loops that read this.
    stopSignal = signal;
}

std::string stopReason(int signal)
{
    switch (signal) {
    case SIGINT:
        return "interrupted (Ctrl-C)";
    case SIGTERM:
        return "stopped by SIGTERM";
    case SIGHUP:
        return "stopped: the terminal closed (SIGHUP)";
    default:
        return "stopped by signal " + std::to_string(signal);
    }
}

// Less room than a frame or a message needs.
bool nearlyFull(const std::string& folder)
{
    const int64_t free = freeBytes(folder);
    // A negative answer means the free space is unknown and does not count as full. The limit is 4
    // MiB.
    return free >= 0 && free < (4ll << 20);
}

// Looks through every line, where lastLineOf gives only the last one that isn't blank.
bool ffmpegSaid(const std::string& log, const std::string& words)
{
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line))
        if (line.find(words) != std::string::npos)
            return true;
    return false;
}

bool exists(const std::string& path)
{
    struct stat st {
    };
    return stat(path.c_str(), &st) == 0;
}

} // namespace

void catchStopSignals()
{
    struct sigaction action {
    };
    // The flags stay zero, without SA_RESTART, so a signal can break off a blocking call with
    // EINTR.
    action.sa_handler = onStop;
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaction(s, &action, nullptr);
}

int Session::prepareFrames(const std::string& dir, FrameRange frames)
{
    // Set before the checks, so that cleanUp knows the folder even when one of them fails.
    frameDir = dir;
    range = frames;
    if (!makeDirectories(dir))
        return fail("cannot make the output folder " + dir + ": " + std::strerror(errno));
    if (const std::string why = probeFolder(dir, owner); !why.empty())
        return fail("cannot write into the output folder " + dir + ": " + why);
    return 0;
}

int Session::prepareVideo(const std::string& path, const VideoFormat& format, std::string* ffmpeg)
{
    videoPath = path;
    *ffmpeg = findOnPath("ffmpeg");
    if (ffmpeg->empty())
        return fail("--video needs ffmpeg on the PATH, and there is none (scripts/setup installs it)");
    const std::string folder = folderOf(path);
    if (const std::string why = probeFolder(folder, owner); !why.empty())
        return fail("cannot write the video into " + folder + ": " + why);
    // No temporary folder or process exists yet, so there is nothing for fail to clean up.
    if (format.lossless && !copiesPieces(format, path)) {
        std::fprintf(stderr, "%s\n", captureErrorLine("--lossless makes a .mkv video, not " + path).c_str());
        return 2;
    }
    // The pieces and the sound wait beside the video, on the same disk as the result.
    std::string pattern = folder + "/." + std::to_string(owner) + ".part-capture-XXXXXX";
    // mkdtemp writes the name it chose over the X's, and segmentDir takes it only on success.
    // cleanUp deletes that folder with all it holds, so it must name nothing else.
    if (!mkdtemp(pattern.data()))
        return fail("cannot make a temporary folder in " + folder + ": " + std::strerror(errno));
    segmentDir = pattern;
    partialVideo = partialPath(path, owner);

    const std::string log = segmentDir + "/check.log";
    SpawnOptions how;
    how.stderrPath = log;
    // In a group of its own ffmpeg doesn't get the terminal's Ctrl-C, and cleanUp can end it along
    // with any children.
    how.ownGroup = true;
    encoder_ = spawnProcess(dryRunCommand(*ffmpeg, format, partialVideo), how);
    if (encoder_ < 0)
        return fail("cannot start " + *ffmpeg + ": " + std::strerror(errno));
    int code = -1;
    while (code < 0 && !stopSignal) {
        code = pollProcess(encoder_);
        if (code < 0)
            usleep(10000);
    }
    if (stopSignal)
        return fail("");
    // pollProcess has reaped the child, so the number may soon belong to another process and must
    // not be killed later.
    encoder_ = -1;
    // The two test frames are no result, and the name is needed again for the real video.
    unlink(partialVideo.c_str());
    if (code != 0) {
        std::string why = lastLineOf(log);
        if (why.find("No space left") != std::string::npos || (why.empty() && nearlyFull(folder)))
            return failDiskFull(path, 0);
        cleanUp();
        // ffmpeg names the file it was given, which is the partial name: say the user's.
        if (why.rfind(partialVideo + ": ", 0) == 0)
            why = why.substr(partialVideo.size() + 2);
        // At its quiet level ffmpeg says only "Invalid argument" for a name whose extension
        // it knows no container for.
        if (ffmpegSaid(log, "Unable to find a suitable output format") || why == "Invalid argument")
            why = "ffmpeg knows no video format for its extension (.mp4, .mkv and .mov work)";
        // A code above 128 means a signal ended ffmpeg: 137 is 128 + 9, SIGKILL.
        if (why.empty())
            why = "ffmpeg exit code " + std::to_string(code);
        std::fprintf(stderr, "%s\n", captureErrorLine("cannot make the video " + path + ": " + why).c_str());
        return 2;
    }
    return 0;
}

bool Session::waitReadable(int fd)
{
    while (!stopSignal) {
        pollfd p = {fd, POLLIN, 0};
        // The timeout covers a signal that lands between the test of stopSignal and the poll.
        // Without it, such a signal would go unnoticed until data came.
        const int n = poll(&p, 1, 100);
        // A closed pipe counts as readable too; the caller's read then sees the end of the file.
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return true; // the read that follows reports it
    }
    return false;
}

// Needs prepareVideo first, for segmentDir and partialVideo. The command must write to
// partialVideo, because that is the file renamed; finalPath is touched only after ffmpeg has ended
// with code 0.
int Session::encode(const std::vector<std::string>& command, const std::string& finalPath)
{
    const std::string log = segmentDir + "/encode.log";
    SpawnOptions how;
    how.stderrPath = log;
    how.ownGroup = true;
    encoder_ = spawnProcess(command, how);
    if (encoder_ < 0)
        return fail("cannot start " + command[0] + ": " + std::strerror(errno));
    int code = -1;
    while (code < 0 && !stopSignal) {
        code = pollProcess(encoder_);
        if (code < 0)
            usleep(20000);
    }
    if (stopSignal)
        return fail("");
    encoder_ = -1;
    if (code != 0) {
        const std::string why = lastLineOf(log);
        // A full disk may leave no room even for ffmpeg's own message.
        if (why.find("No space left") != std::string::npos || (why.empty() && nearlyFull(folderOf(finalPath))))
            return failDiskFull(finalPath, bytesDone + range.count() * 4 * 44100 / 60);
        return fail("ffmpeg could not write " + finalPath + ": " +
                    (why.empty() ? "exit code " + std::to_string(code) : why));
    }
    if (!commitFile(partialVideo, finalPath))
        return fail("cannot rename the finished video to " + finalPath + ": " + std::strerror(errno));
    return 0;
}

void Session::cleanUp()
{
    // The encoder goes first, or it could still write into the folders being emptied below.
    if (encoder_ > 0) {
        // The negative number addresses the whole group; the second call reaches the process
        // itself should the group call find nothing.
        kill(-encoder_, SIGKILL);
        kill(encoder_, SIGKILL);
        // Reaps the child and makes sure it is gone before its files are removed.
        waitProcess(encoder_);
        encoder_ = -1;
    }
    if (!frameDir.empty())
        removePartials(frameDir, owner);
    if (!videoPath.empty())
        removePartials(folderOf(videoPath), owner);
    if (!segmentDir.empty()) {
        std::error_code ignored;
        // With an error code given, a file that can't be deleted raises no exception, and the
        // capture's real reason still gets printed.
        std::filesystem::remove_all(segmentDir, ignored);
        segmentDir.clear();
    }
}

int Session::fail(const std::string& reason, int code)
{
    std::string line = reason;
    if (line.empty()) {
        line = stopReason(stopSignal);
        // The shell's convention, in place of the code passed in: Ctrl-C is signal 2 and gives
        // 130.
        code = 128 + stopSignal;
    }
    // Workers still running could leave new partial files behind after the cleaning.
    if (stopWorkers)
        stopWorkers();
    cleanUp();
    if (!frameDir.empty() && drawing) {
        int64_t kept = 0;
        // Counts the files in the folder, after the partial ones are gone, rather than trusting
        // framesDone.
        for (int64_t k = range.first; k < range.end; ++k)
            kept += exists(framePath(frameDir, k)) ? 1 : 0;
        line += "; kept " + std::to_string(kept) + " complete frame" + (kept == 1 ? "" : "s") + " of " +
                std::to_string(range.count()) + " in " + frameDir;
    } else if (!videoPath.empty() && drawing) {
        line += "; no video written";
    }
    std::fprintf(stderr, "ombravel-capture: %s\n", line.c_str());
    return code;
}

int Session::failDiskFull(const std::string& file, int64_t bytesForThisFile)
{
    const std::string folder = folderOf(file);
    const int64_t left = std::max<int64_t>(range.count() - framesDone, 0);
    // With 200 frames done in 100 MB and 800 left, each is taken as 500 KB: 400 MB more for
    // frames, 800 MB for a video.
    const int64_t perFrame = framesDone > 0 ? bytesDone / framesDone : frameBytesGuess;
    // A video needs its pieces and then the joined copy of them.
    const int64_t needed = bytesForThisFile + left * perFrame * (videoPath.empty() ? 1 : 2);
    std::string line = "the disk is full: cannot write " + file + " (";
    if (needed > 0)
        line += "about " + readableBytes(needed) + " more needed, ";
    line += readableBytes(freeBytes(folder)) + " free)";
    return fail(line);
}

int Session::failWorker(const std::string& text, int error, bool video)
{
    // Without a newline, the whole text is the file name and the reason stays empty.
    const size_t newline = text.find('\n');
    const std::string file = text.substr(0, newline);
    const std::string reason = newline == std::string::npos ? "" : text.substr(newline + 1);
    // A used-up quota is treated like a full disk. For a video the user's own path is named, not
    // the piece.
    if (error == ENOSPC || error == EDQUOT)
        return failDiskFull(video ? videoPath : file, 0);
    if (video)
        return fail("ffmpeg could not write a piece of the video (" + file + "): " + reason);
    // strerror(0) would read as success, so a missing errno gets words of its own.
    return fail("cannot write " + file + ": " + (error ? std::strerror(error) : "unknown error"));
}

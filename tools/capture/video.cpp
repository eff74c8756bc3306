// Processes are started with posix_spawn: workers hold a GL driver with its own threads,
// and a plain fork of such a process may only exec, which posix_spawn does for us.
#include "tools/capture/video.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>

// Builds the ffmpeg command lines for a video capture and starts, watches and reaps child
// processes. pieceCommand encodes raw frames from a pipe, muxCommand joins such pieces with the
// sound, joinCommand starts from PNG frames instead, and dryRunCommand tries the final codecs on
// generated input. They share the codec choices in videoCodec and finalCodecs, so a change there
// reaches the pieces, the test and the result together. A pid from spawnProcess has to be reaped
// once, by waitProcess or by polling pollProcess until it gives a code.
extern char** environ;

namespace
{

// H.264 as x264 makes it at this preset and quality: measured on the demo's frames (see
// the README), veryfast costs a third less CPU than fast for a file within a few per cent
// and no difference a viewer sees at this quality.
constexpr const char* kX264Preset = "veryfast";
// A lower number means better quality and bigger files. codecSummary prints this value too.
constexpr const char* kX264Crf = "20";

std::string lowerExtension(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a folder: "out.d/clip" has no extension.
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string e = path.substr(dot + 1);
    // tolower is undefined for negative values, which a plain char holds for bytes above 127,
    // hence the cast.
    for (char& ch : e)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return e;
}

int exitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A child ended by a signal gives 128 plus its number, as in a shell, so SIGKILL shows as 137.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 127;
}

// The video encoder's arguments for frames already in the filter graph.
std::vector<std::string> videoCodec(const VideoFormat& f)
{
    // The lossless branch stays in RGB, since a conversion to YUV would round the colours, and -g
    // 1 makes each frame decodable without the others.
    const std::string threads = std::to_string(f.threads);
    if (f.lossless)
        return {"-c:v", "ffv1", "-level", "3", "-threads", threads, "-slices", "4", "-g", "1", "-pix_fmt", "bgr0"};
    // Stays empty for even sizes, which need no filter; 1281x721 is padded to 1282x722.
    std::vector<std::string> c;
    // 4:2:0 needs even sides; an odd one gets a black line added.
    if (f.width % 2 || f.height % 2)
        c = {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2"};
    c.insert(c.end(),
             {"-c:v", "libx264", "-threads", threads, "-preset", kX264Preset, "-crf", kX264Crf, "-pix_fmt", "yuv420p"});
    return c;
}

std::vector<std::string> audioCodec(const VideoFormat& f)
{
    if (f.lossless)
        return {"-c:a", "flac"};
    return {"-c:a", "aac", "-b:a", "192k"};
}

std::vector<std::string> finalCodecs(const VideoFormat& f, const std::string& outPath, bool piecesCopied)
{
    std::vector<std::string> c;
    // For any other extension the list stays empty and ffmpeg picks its own codecs, encoding the
    // pieces again even when piecesCopied is set.
    if (copiesPieces(f, outPath)) {
        if (piecesCopied)
            c = {"-c:v", "copy"};
        else
            c = videoCodec(f);
        const std::vector<std::string> a = audioCodec(f);
        c.insert(c.end(), a.begin(), a.end());
        const std::string e = lowerExtension(outPath);
        // Puts the index of an MP4 or MOV file at the front, so that playing can start before the
        // whole file is there. Matroska has no such option.
        if (e != "mkv")
            c.insert(c.end(), {"-movflags", "+faststart"});
    }
    return c;
}

// At this log level the last line on stderr is normally the reason for a failure, which lastLineOf
// picks up. -nostdin turns off only the keyboard commands, so frames can still come through
// pipe:0, and -y is needed because no one is there to answer a question about overwriting.
const std::vector<std::string> kQuiet = {"-nostdin", "-hide_banner", "-loglevel", "error", "-y"};

std::vector<std::string> start(const std::string& ffmpeg)
{
    std::vector<std::string> c = {ffmpeg};
    c.insert(c.end(), kQuiet.begin(), kQuiet.end());
    return c;
}

} // namespace

std::string findOnPath(const std::string& name)
{
    // A name with a slash is a path already and is not searched for.
    if (name.find('/') != std::string::npos)
        return access(name.c_str(), X_OK) == 0 ? name : "";
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t begin = 0;
    // The equals sign lets a trailing colon count: "/usr/bin:" has a second, empty entry, which by
    // the old PATH rule means the current folder.
    while (begin <= dirs.size()) {
        size_t end = dirs.find(':', begin);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = dirs.substr(begin, end - begin);
        if (dir.empty())
            dir = ".";
        const std::string candidate = dir + "/" + name;
        struct stat st {
        };
        // Folders can pass the X_OK test too, so the file type is checked as well.
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        begin = end + 1;
    }
    return "";
}

// argv must not be empty, since its first entry names the program. When stdinFd is given, it
// receives the write end of a pipe on success, and the caller has to close it so that the child
// sees the end of its input.
pid_t spawnProcess(const std::vector<std::string>& argv, const SpawnOptions& how)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (how.stdinFd) {
        // Without close-on-exec, other children would inherit the write end, and this child would
        // never see its input end while they ran. The copy made on descriptor 0 doesn't carry the
        // flag.
        if (pipe2(pipeFds, O_CLOEXEC) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return -1;
        }
        posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
    }
    if (!how.stderrPath.empty())
        posix_spawn_file_actions_addopen(&actions, 2, how.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The capture ignores SIGPIPE and catches the stop signals; the child gets the
    // defaults back, as any program expects.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP})
        sigaddset(&defaults, s);
    // An ignored signal stays ignored across exec, so the child would otherwise start with SIGPIPE
    // ignored.
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    short flags = POSIX_SPAWN_SETSIGDEF;
    if (how.ownGroup) {
        // Group 0 means a new group numbered like the child's pid, which is what lets
        // Session::cleanUp kill by -pid.
        posix_spawnattr_setpgroup(&attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    // The signal set and the group above take effect only through these flags.
    posix_spawnattr_setflags(&attributes, flags);
    pid_t pid = -1;
    const int result = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (how.stdinFd) {
        // Only the child may hold the read end. If the parent kept it, writing to a dead child
        // would fill the pipe and block instead of failing.
        close(pipeFds[0]);
        if (result != 0) {
            close(pipeFds[1]);
            return -1;
        }
        *how.stdinFd = pipeFds[1];
    }
    return result == 0 ? pid : -1;
}

int waitProcess(pid_t pid, int64_t* peakKb)
{
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, with ru_maxrss in KiB on Linux. An interrupted
    // wait is repeated; any other error gives 127 and leaves peakKb as it was.
    while (wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR)
            return 127;
    if (peakKb)
        *peakKb = usage.ru_maxrss;
    return exitCodeOf(status);
}

int pollProcess(pid_t pid)
{
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    // -1 stands for still running, and an interrupted call counts as that. Once a code has come
    // back the child is reaped, and asking again would give 127.
    if (r == 0 || (r < 0 && errno == EINTR))
        return -1;
    return r < 0 ? 127 : exitCodeOf(status);
}

std::string lastLineOf(const std::string& path)
{
    std::ifstream in(path);
    // A log that is missing or holds only blank lines gives an empty string, which the callers
    // replace with the exit code.
    std::string line, last;
    while (std::getline(in, line))
        if (line.find_first_not_of(" \t\r") != std::string::npos)
            last = line;
    return last;
}

std::string pieceExtension(const VideoFormat& f)
{
    return f.lossless ? ".mkv" : ".mp4";
}

std::vector<std::string> pieceCommand(const std::string& ffmpeg, const VideoFormat& f, const std::string& piecePath)
{
    std::vector<std::string> c = start(ffmpeg);
    // ffmpeg applies options to the input that follows, and raw video has no header, so size,
    // format and rate must stand before -i. Each frame is exactly width * height * 3 bytes:
    // 2,764,800 at 1280x720.
    c.insert(c.end(), {"-f", "rawvideo", "-pixel_format", "rgb24", "-video_size",
                       std::to_string(f.width) + "x" + std::to_string(f.height), "-framerate", std::to_string(f.fps),
                       "-i", "pipe:0"});
    const std::vector<std::string> v = videoCodec(f);
    c.insert(c.end(), v.begin(), v.end());
    c.push_back(piecePath);
    return c;
}

std::vector<std::string> muxCommand(const std::string& ffmpeg, const VideoFormat& f, const std::string& listPath,
                                    const std::string& wavPath, const std::string& outPath)
{
    std::vector<std::string> c = start(ffmpeg);
    // -safe 0 lets the list hold paths that ffmpeg would otherwise refuse, such as absolute ones.
    // The maps take the picture from the pieces and the sound from the wav file.
    c.insert(c.end(), {"-f", "concat", "-safe", "0", "-i", listPath, "-i", wavPath, "-map", "0:v:0", "-map", "1:a:0"});
    const std::vector<std::string> codecs = finalCodecs(f, outPath, true);
    c.insert(c.end(), codecs.begin(), codecs.end());
    c.push_back(outPath);
    return c;
}

std::vector<std::string> dryRunCommand(const std::string& ffmpeg, const VideoFormat& f, const std::string& outPath)
{
    std::vector<std::string> c = start(ffmpeg);
    const std::string size = std::to_string(f.width) + "x" + std::to_string(f.height);
    // Both generated inputs are endless, so the output limits end the run: two frames of picture
    // and at most a tenth of a second.
    c.insert(c.end(), {"-f", "lavfi", "-i", "color=c=black:s=" + size + ":r=" + std::to_string(f.fps), "-f", "lavfi",
                       "-i", "anullsrc=r=44100:cl=stereo", "-frames:v", "2", "-t", "0.1"});
    // There are no pieces to copy here, so the real encoders run and a size or container they
    // refuse shows up early.
    const std::vector<std::string> codecs = finalCodecs(f, outPath, false);
    c.insert(c.end(), codecs.begin(), codecs.end());
    c.push_back(outPath);
    return c;
}

std::vector<std::string> joinCommand(const std::string& ffmpeg, const VideoFormat& f, const std::string& dir,
                                     int64_t first, int64_t count, const std::string& wavPath,
                                     const std::string& outPath)
{
    std::vector<std::string> c = start(ffmpeg);
    // The file pattern has to match the names framePath gives. -frames:v stops after count frames,
    // even if the folder holds later ones from a longer capture.
    c.insert(c.end(), {"-framerate", std::to_string(f.fps), "-start_number", std::to_string(first), "-i",
                       dir + "/frame-%06d.png", "-i", wavPath, "-map", "0:v:0", "-map", "1:a:0", "-frames:v",
                       std::to_string(count)});
    const std::vector<std::string> codecs = finalCodecs(f, outPath, false);
    c.insert(c.end(), codecs.begin(), codecs.end());
    c.push_back(outPath);
    return c;
}

bool copiesPieces(const VideoFormat& f, const std::string& outPath)
{
    const std::string e = lowerExtension(outPath);
    // prepareVideo relies on this to refuse a lossless video under any other extension.
    if (f.lossless)
        return e == "mkv";
    return e == "mp4" || e == "m4v" || e == "mov" || e == "mkv";
}

std::string codecSummary(const VideoFormat& f, const std::string& outPath)
{
    if (!copiesPieces(f, outPath))
        return "ffmpeg's own codecs for ." + lowerExtension(outPath);
    // These names are written by hand, so they must follow any change in videoCodec or audioCodec.
    if (f.lossless)
        return "FFV1 (lossless RGB) and FLAC";
    return std::string("H.264 (x264 ") + kX264Preset + ", CRF " + kX264Crf + ") and AAC";
}

// Processes are started with posix_spawn: workers hold a GL driver with its own threads,
// and a plain fork of such a process may only exec, which posix_spawn does for us.
#include "tools/capture/video.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>

extern char** environ;

std::string findOnPath(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return access(name.c_str(), X_OK) == 0 ? name : "";
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t begin = 0;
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
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        begin = end + 1;
    }
    return "";
}

pid_t spawnProcess(const std::vector<std::string>& argv, int* stdinFd)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdinFd) {
        if (pipe2(pipeFds, O_CLOEXEC) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return -1;
        }
        posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
    }
    // The capture ignores SIGPIPE; the child gets the default back, as any program expects.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int result = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (stdinFd) {
        close(pipeFds[0]);
        if (result != 0) {
            close(pipeFds[1]);
            return -1;
        }
        *stdinFd = pipeFds[1];
    }
    return result == 0 ? pid : -1;
}

int waitProcess(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return 127;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 127;
}

std::vector<std::string> segmentCommand(const std::string& ffmpeg, int width, int height, int fps,
                                        const std::string& segmentPath)
{
    std::vector<std::string> c = {ffmpeg,
                                  "-hide_banner",
                                  "-loglevel",
                                  "error",
                                  "-y",
                                  "-f",
                                  "rawvideo",
                                  "-pixel_format",
                                  "rgb24",
                                  "-video_size",
                                  std::to_string(width) + "x" + std::to_string(height),
                                  "-framerate",
                                  std::to_string(fps),
                                  "-i",
                                  "pipe:0"};
    // 4:2:0 needs even sides; an odd one gets a black line added.
    if (width % 2 || height % 2)
        c.insert(c.end(), {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2"});
    c.insert(c.end(), {"-c:v", "libx264", "-preset", "fast", "-crf", "20", "-pix_fmt", "yuv420p", segmentPath});
    return c;
}

namespace
{

std::string lowerExtension(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string e = path.substr(dot + 1);
    for (char& ch : e)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return e;
}

} // namespace

std::vector<std::string> muxCommand(const std::string& ffmpeg, const std::string& listPath, const std::string& wavPath,
                                    const std::string& outPath)
{
    std::vector<std::string> c = {ffmpeg, "-hide_banner", "-loglevel", "error", "-y",   "-f",    "concat", "-safe", "0",
                                  "-i",   listPath,       "-i",        wavPath, "-map", "0:v:0", "-map",   "1:a:0"};
    const std::string e = lowerExtension(outPath);
    if (e == "mp4" || e == "m4v" || e == "mov" || e == "mkv") {
        c.insert(c.end(), {"-c:v", "copy", "-c:a", "aac", "-b:a", "192k"});
        if (e != "mkv")
            c.insert(c.end(), {"-movflags", "+faststart"});
    }
    c.push_back(outPath);
    return c;
}

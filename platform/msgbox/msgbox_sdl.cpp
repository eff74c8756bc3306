// Message boxes through SDL. The text always goes to standard error too, as one line
// ("TITLE: error: TEXT"), so a terminal or a launcher's log keeps the reason; when no
// display can show a box (no video, SDL's invisible offscreen driver, or a display that
// has failed under the program), or SDL refuses, that line is all there is and nothing
// blocks.
//
// SDL's box is modal: SDL forks a process that shows it and waits for that process, and
// SDL's own signal handlers only take note of SIGTERM and SIGINT, so a box nobody closes
// would outlive every request to stop. While a box is up, handlers of ours catch those
// two signals, a watcher thread ends the box's process, and once the box call has returned
// the signal goes on to whatever handled it before: after a fatal error the program then
// ends through the fatal path (display restored, exit code 1); after a warning, SDL's
// handler turns it into the quit request it is at any other time.
#include "platform/msgbox/msgbox.h"

#include "platform/window/display_sdl.h"

#include <SDL.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <thread>
#include <vector>

namespace
{

bool displayAvailable()
{
    if (displayFailed())
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver)
        return false;
    return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

constexpr int kWatchedSignals[] = {SIGTERM, SIGINT};
constexpr char kBoxClosed = 0; // any other byte on the pipe is a signal number

// The write end of the watcher's pipe; the handler only writes one byte into it.
volatile std::sig_atomic_t wakeFd = -1;

void onSignal(int signal)
{
    const int savedErrno = errno;
    const char byte = static_cast<char>(signal);
    if (wakeFd >= 0 && write(wakeFd, &byte, 1) < 0) {
        // Nothing to be done inside a handler; the box stays up.
    }
    errno = savedErrno;
}

// The process ids whose parent is this process, from /proc.
std::vector<pid_t> childProcesses()
{
    std::vector<pid_t> children;
    DIR* proc = opendir("/proc");
    if (!proc)
        return children;
    const pid_t self = getpid();
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        char path[64], line[512];
        std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        const ssize_t n = read(fd, line, sizeof line - 1);
        close(fd);
        if (n <= 0)
            continue;
        line[n] = '\0';
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const char* afterName = std::strrchr(line, ')');
        char state = 0;
        long parent = 0;
        if (afterName && std::sscanf(afterName + 1, " %c %ld", &state, &parent) == 2 && parent == self)
            children.push_back(static_cast<pid_t>(pid));
    }
    closedir(proc);
    return children;
}

bool contains(const std::vector<pid_t>& list, pid_t pid)
{
    for (pid_t p : list)
        if (p == pid)
            return true;
    return false;
}

// Watches one box: from start() until stop(), SIGTERM and SIGINT end the processes that
// appeared after start() (the box SDL shows, whichever way it shows it) so the box call
// returns. stop() answers which signal came, 0 for none.
class BoxWatch
{
  public:
    bool start()
    {
        if (pipe2(fds, O_CLOEXEC) != 0)
            return false;
        before = childProcesses();
        wakeFd = fds[1];
        struct sigaction action {
        };
        action.sa_handler = onSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(kWatchedSignals); ++i)
            sigaction(kWatchedSignals[i], &action, &previous[i]);
        try {
            watcher = std::thread([this] { watch(); });
        } catch (...) {
            restore();
            return false;
        }
        return true;
    }

    int stop()
    {
        const char byte = kBoxClosed;
        if (write(fds[1], &byte, 1) != 1)
            stopping = true;
        watcher.join();
        restore();
        return caught;
    }

    // What the watched signal was handled by before the box.
    bool previouslyDefault(int signal) const
    {
        for (size_t i = 0; i < std::size(kWatchedSignals); ++i)
            if (kWatchedSignals[i] == signal)
                return previous[i].sa_handler == SIG_DFL;
        return true;
    }

  private:
    // Puts the handlers back and closes the pipe; a signal caught after the watcher ended
    // is still in the pipe, and still counts.
    void restore()
    {
        for (size_t i = 0; i < std::size(kWatchedSignals); ++i)
            sigaction(kWatchedSignals[i], &previous[i], nullptr);
        wakeFd = -1;
        pollfd p = {fds[0], POLLIN, 0};
        char byte = kBoxClosed;
        while (poll(&p, 1, 0) > 0 && read(fds[0], &byte, 1) == 1)
            if (byte != kBoxClosed && !caught)
                caught = byte;
        close(fds[0]);
        close(fds[1]);
    }

    void watch()
    {
        // Until a signal comes, sleep on the pipe. After one, end every process the box
        // started, again and again, since SDL may try another way of showing the box when
        // one fails; if no such process shows up at all, the box cannot be ended from here
        // and the program ends without it.
        int waitedWithoutBox = 0;
        for (;;) {
            pollfd p = {fds[0], POLLIN, 0};
            const int ready = poll(&p, 1, caught ? 10 : 200);
            if (ready > 0) {
                char byte = kBoxClosed;
                if (read(fds[0], &byte, 1) == 1 && byte == kBoxClosed)
                    return;
                if (byte != kBoxClosed && !caught)
                    caught = byte;
            }
            if (stopping)
                return;
            if (!caught)
                continue;
            bool found = false;
            for (pid_t child : childProcesses())
                if (!contains(before, child)) {
                    kill(child, SIGKILL); // the box's own copy of SDL's handlers ignores SIGTERM
                    found = true;
                }
            waitedWithoutBox = found ? 0 : waitedWithoutBox + 1;
            if (waitedWithoutBox > 200) {
                std::fprintf(stderr, "the message box cannot be closed; ending without it\n");
                std::fflush(stderr);
                _exit(1);
            }
        }
    }

    int fds[2] = {-1, -1};
    std::vector<pid_t> before;
    struct sigaction previous[std::size(kWatchedSignals)]{};
    std::thread watcher;
    std::atomic<int> caught{0};
    std::atomic<bool> stopping{false};
};

} // namespace

void messageBoxShow(const char* title, const char* text, MessageIcon icon)
{
    std::fprintf(stderr, "%s: %s: %s\n", title, icon == MessageIcon::Error ? "error" : "warning", text);
    std::fflush(stderr);
    if (!displayAvailable())
        return;

    const Uint32 flags = icon == MessageIcon::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING;
    BoxWatch watch;
    const bool watching = watch.start();
    SDL_ShowSimpleMessageBox(flags, title, text, nullptr);
    if (!watching)
        return;
    const int signal = watch.stop();
    // A fatal error goes on to end the program with code 1 whatever the signal was; any
    // other handler before the box gets the signal now, as it would have without the box.
    if (signal && !(icon == MessageIcon::Error && watch.previouslyDefault(signal)))
        raise(signal);
}

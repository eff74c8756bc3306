// What one capture owns besides its workers: the output it checked before drawing, the
// partial files and the temporary folder it writes, the encoder it runs itself, and the
// one line that ends it when something fails or a stop signal arrives.
#pragma once

#include "tools/capture/grid.h"
#include "tools/capture/video.h"

#include <sys/types.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

// The stop signal caught (SIGINT, SIGTERM or SIGHUP), 0 while none.
extern volatile std::sig_atomic_t stopSignal;
void catchStopSignals();

struct Session {
    pid_t owner = 0; // marks the partial files
    bool quiet = false;
    FrameRange range;
    std::string frameDir;     // PNG frames go here
    std::string videoPath;    // or the video here,
    std::string partialVideo; // written under this name first,
    std::string segmentDir;   // from pieces and sound kept here
    bool drawing = false;
    int64_t framesDone = 0, bytesDone = 0;
    int64_t frameBytesGuess = 0; // before any frame is written
    void (*stopWorkers)() = nullptr;

    // The frame folder is made and can take files. 0, or the exit code after saying why.
    int prepareFrames(const std::string& dir, FrameRange frames);
    // ffmpeg is there, the video's folder takes files, and ffmpeg can write this kind of
    // video there (a dry start with the same encoder and container). 0 or the exit code.
    int prepareVideo(const std::string& path, const VideoFormat& format, std::string* ffmpeg);

    // Waits until fd can be read; false when a stop signal came first.
    bool waitReadable(int fd);
    // Runs one ffmpeg of the capture's own into partialVideo and renames it to videoPath.
    // 0, or the exit code after saying why.
    int encode(const std::vector<std::string>& command, const std::string& finalPath);

    // Ends the capture: workers and encoder stopped, partial files and the temporary
    // folder removed, and one line that says why and what is kept. An empty reason means
    // the stop signal caught.
    int fail(const std::string& reason, int code = 1);
    int failDiskFull(const std::string& file, int64_t bytesForThisFile);
    // A worker's report of why it stopped: the file (and for a video, ffmpeg's reason on a
    // second line) and errno.
    int failWorker(const std::string& text, int error, bool video);
    // Removes the partial files and the temporary folder.
    void cleanUp();

  private:
    pid_t encoder_ = -1;
};

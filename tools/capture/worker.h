// One capture worker: the demo's own start-up on a headless context of the chosen size,
// then the pieces of the range the parent hands out, each drawn through the Director.
#pragma once

#include "demo/assets.h"
#include "tools/capture/options.h"
#include "tools/capture/video.h"

#include <sys/types.h>

#include <string>

struct WorkerSetup {
    CaptureOptions options;
    int index = 0;
    pid_t owner = 0;        // the capture's process id, which marks its partial files
    std::string ffmpeg;     // set for video output
    std::string segmentDir; // where video pieces go
    VideoFormat format;     // how they are encoded
};

// Runs in the forked child; returns its exit code. Fatal errors of the start-up end the
// process as in the demo (their message on standard error, exit code 1); any other
// failure is reported to the parent, which says it.
int runWorker(const WorkerSetup& setup, int socket);

// Name of the video piece with the given index.
std::string segmentPath(const std::string& dir, int64_t piece, const VideoFormat& format);
// Name of frame k's PNG in the output directory.
std::string framePath(const std::string& dir, int64_t k);

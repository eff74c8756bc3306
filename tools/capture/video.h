// Video through ffmpeg: each piece of the range is encoded as it is drawn (raw RGB frames
// piped in), then the pieces are joined and the sound is added in one last run.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// The full path of an executable found on PATH, or "" when there is none.
std::string findOnPath(const std::string& name);

// Starts argv[0] (searched on PATH) with its standard input on a pipe whose writing end is
// returned in stdinFd (-1 to inherit standard input). Returns the process id, or -1.
pid_t spawnProcess(const std::vector<std::string>& argv, int* stdinFd);
// Waits for the process; its exit code, or 128 + the signal that ended it.
int waitProcess(pid_t pid);

// One piece: raw RGB frames of width x height at fps from standard input, H.264.
std::vector<std::string> segmentCommand(const std::string& ffmpeg, int width, int height, int fps,
                                        const std::string& segmentPath);
// The pieces listed in listPath (ffmpeg's concat list) and the WAV into the final file.
// Containers that hold H.264 and AAC get the video copied; any other is encoded anew with
// ffmpeg's defaults for that container.
std::vector<std::string> muxCommand(const std::string& ffmpeg, const std::string& listPath, const std::string& wavPath,
                                    const std::string& outPath);

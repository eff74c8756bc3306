// Video through ffmpeg: each piece of the range is encoded as it is drawn (raw RGB frames
// piped in), then the pieces are joined and the sound is added in one last run; or PNG
// frames drawn elsewhere are encoded with the sound in one run (the join).
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// The full path of an executable found on PATH, or "" when there is none.
std::string findOnPath(const std::string& name);

struct SpawnOptions {
    int* stdinFd = nullptr; // set: standard input on a pipe whose writing end is returned here
    std::string stderrPath; // set: standard error into this file
    bool ownGroup = false;  // a process group of its own: the terminal's Ctrl-C does not reach it
};
// Starts argv[0] (searched on PATH). Returns the process id, or -1.
pid_t spawnProcess(const std::vector<std::string>& argv, const SpawnOptions& how = {});
// Waits for the process; its exit code, or 128 + the signal that ended it. peakKb, when
// given, receives the process's peak resident memory.
int waitProcess(pid_t pid, int64_t* peakKb = nullptr);
// Without blocking: -1 while the process runs, else as waitProcess.
int pollProcess(pid_t pid);

// The last line of a text file that is not empty ("" when none), for ffmpeg's reasons.
std::string lastLineOf(const std::string& path);

// How the video is encoded, chosen once for the pieces, the dry start and the join.
struct VideoFormat {
    int width = 0, height = 0, fps = 60;
    bool lossless = false;
    int threads = 1; // encoder threads
};

// The pieces' own container: what the concat step can copy from.
std::string pieceExtension(const VideoFormat& f);
// One piece: raw RGB frames of width x height at fps from standard input.
std::vector<std::string> pieceCommand(const std::string& ffmpeg, const VideoFormat& f, const std::string& piecePath);
// The pieces listed in listPath (ffmpeg's concat list) and the WAV into outPath (whose
// extension picks the container). Containers that hold the pieces' codecs get the video
// copied; any other is encoded anew with ffmpeg's defaults for that container.
std::vector<std::string> muxCommand(const std::string& ffmpeg, const VideoFormat& f, const std::string& listPath,
                                    const std::string& wavPath, const std::string& outPath);
// Two black frames and silence through the same encoder and container into outPath: the
// check, before any frame is drawn, that ffmpeg can write this kind of file there.
std::vector<std::string> dryRunCommand(const std::string& ffmpeg, const VideoFormat& f, const std::string& outPath);
// PNG frames dir/frame-NNNNNN.png from first, count of them, and the WAV into outPath.
std::vector<std::string> joinCommand(const std::string& ffmpeg, const VideoFormat& f, const std::string& dir,
                                     int64_t first, int64_t count, const std::string& wavPath,
                                     const std::string& outPath);
// Whether the extension names a container the pieces' codecs go into without encoding
// anew (mp4, m4v, mov, mkv; only mkv for lossless).
bool copiesPieces(const VideoFormat& f, const std::string& outPath);
// "H.264 (x264 veryfast, CRF 20) and AAC" and the like, for the report.
std::string codecSummary(const VideoFormat& f, const std::string& outPath);

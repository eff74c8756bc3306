// What the capture tells the user: progress while it runs (a bar on a terminal, a plain
// line every few seconds otherwise), a timing report at the end that fits 80 columns, and
// the one-line result.
#pragma once

#include "tools/capture/grid.h"
#include "tools/capture/options.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct FrameStat {
    int64_t drawMicros = -1; // -1 until the frame is reported
    int64_t writeMicros = 0;
    int64_t fileBytes = 0;
    uint32_t glError = 0;
};

struct WorkerStat {
    int64_t startupMicros = 0;
    int64_t peakKb = 0;        // the worker's own peak resident memory
    int64_t encoderPeakKb = 0; // its encoders' largest
};

// The time left, from what each scene window has cost so far: a window not yet reached
// is priced by the costs measured on this machine relative to the windows already seen
// (the swarm and the cross-fade into it cost the most), and the work left is divided by
// the rate the workers have achieved together; near the end, the slowest piece still
// being drawn bounds it, drawn by its one worker at the frame costs measured. The
// machine's load changes on the way: what the last frames cost against their windows'
// means scales everything left.
class TimeLeft
{
  public:
    TimeLeft(FrameRange range, int fps);
    // at: seconds into the drawing when the frame was reported.
    void frameDone(int64_t k, int64_t drawMicros, double at = 0.0);
    // Seconds left after elapsed seconds of drawing, while the workers' pieces still hold
    // the given frames (busyLeft); -1 before there is anything to go by.
    double secondsLeft(double elapsed, const std::vector<FrameRange>& busyLeft) const;

  private:
    double frameCost(int window) const;
    FrameRange range_;
    int fps_;
    std::vector<int> windowOf_; // per frame of the range
    std::vector<int64_t> left_; // frames left per window
    std::vector<double> spent_; // measured micros per window
    std::vector<int64_t> done_; // frames done per window
    double work_ = 0.0;         // every measured micro
    struct Recent {
        double at;
        int window;
        double micros;
    };
    std::deque<Recent> recent_; // the frames of the last few seconds
};

// The relative cost of a frame in each scene window, measured at 1280x720.
double priorWindowCost(int window);

struct EtaCheck {
    double fraction = 0.0;   // of the frames done when the estimate was taken
    double at = -1.0;        // seconds into the drawing
    double predicted = -1.0; // seconds left then
};

struct CaptureStats {
    FrameRange range;
    std::vector<FrameStat> frames; // frame k at k - range.first
    std::vector<WorkerStat> workers;
    double wallSeconds = 0.0;
    double drawSeconds = 0.0;   // from the first frame handed out to the last one done
    double finishSeconds = 0.0; // joining the video and the sound at the end
    std::vector<EtaCheck> etaChecks;
    std::string output; // where the result went
    std::string codecs; // for a video
    bool memoryLimited = false;
};

// One line of at most width columns: bar, frames done, lowest unfinished demo time,
// frames per second and the time left.
std::string progressLine(int64_t done, int64_t total, float blocks, double fps, double secondsLeft, int width);
// The same in words, for a log.
std::string plainProgressLine(int64_t done, int64_t total, float blocks, double fps, double secondsLeft);

std::string timingReport(const CaptureStats& stats, const CaptureOptions& options, int jobs);
// "ombravel-capture: 16837 frames of 1280x720 at 60 fps in 9:31 (...) into out/a.mp4"
std::string resultLine(const CaptureStats& stats, const CaptureOptions& options);
// "m:ss" or "h:mm:ss"; "--:--" when unknown.
std::string clockTime(double seconds);
// A size for people: "310 MiB", "2.1 GiB", "12 KiB".
std::string readableBytes(int64_t bytes);

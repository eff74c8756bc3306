// What the capture's parent and its workers say to each other over one socket pair each:
// the parent hands out pieces of the range, a worker reports each frame it finished.
// Fixed-size records, written and read whole.
#pragma once

#include <cstddef>
#include <cstdint>

enum class ReportKind : int32_t {
    Ready = 1,     // start-up done; drawMicros holds its duration
    Frame = 3,     // one frame of the range drawn and written
    PieceDone = 4, // the piece last handed out is finished (its video segment closed)
    Failed = 5,    // the worker stops: glError holds errno (0 if none), frame the frame,
                   // and textBytes bytes of text follow the record: the file or the reason
};

struct WorkerReport {
    ReportKind kind;
    int32_t worker;
    int64_t frame;
    int64_t drawMicros;  // drawing and reading back (the GL work)
    int64_t writeMicros; // encoding and writing the frame
    uint32_t glError;    // first GL error of the frame, 0 for none
    uint32_t reserved;
    int64_t residentKb; // the worker's peak resident memory so far; for PieceDone its encoder's
    int64_t fileBytes;  // the size of the frame's file; for PieceDone the piece's video
    int64_t textBytes;  // Failed only
};

struct WorkerOrder {
    int64_t first; // first == end: no more work, exit
    int64_t end;
    int64_t piece; // index of the piece, names its video segment
};

// Writes or reads exactly size bytes; false on end of file or error.
bool writeWhole(int fd, const void* data, size_t size);
bool readWhole(int fd, void* data, size_t size);

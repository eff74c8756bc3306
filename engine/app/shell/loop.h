// The message and frame loop: at most one message per pass, a frame whenever the queue is
// empty, and the end once quitCounter is non-zero, after the frame in progress.
#pragma once

struct FrameHooks {
    void (*director)();                              // draws the frame for the music's time
    void (*statsDraw)(double elapsedMs, float time); // the overlay, when showStats is on
};

void plixMessageLoop(const FrameHooks& hooks);

// Milliseconds since the process started, as the frame loop's clock reads them.
double plixElapsedMs();

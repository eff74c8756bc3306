// The process-wide display settings, counters and the quit protocol that every part of
// the engine reads. All live for the whole run; unless noted they start at zero.
#pragma once

#include <atomic>

struct Texture;

extern int screenWidth;      // pixel width of the display mode in use (1024 until plixInit)
extern int screenHeight;     // pixel height of that mode (768 until plixInit)
extern int fullscreen;       // 0/1: run in a full-screen display mode
extern int loopDemo;         // 0/1: open the music stream looping
extern int antiAlias;        // 0/1: ask for a multisampled pixel format
extern int displayModeIndex; // mode number of the primary display; -1 = the current mode
extern int windowedWidth;    // windowed only: the window's own size; 0 = the mode's size
extern int windowedHeight;
extern float aspectRatio;     // 1.3333334, 1.6 or 1.7777778
extern float aspectScale;     // aspectRatio / (16/9): fraction of the window height used
extern int texSpaceWidth;     // nextPowerOfTwo(screenWidth)
extern int texSpaceHeight;    // nextPowerOfTwo(trunc(screenHeight * aspectScale))
extern int depthBits;         // depth bits of the pixel format obtained
extern int demoStarted;       // 1 once the pause before the music is over
extern int recreatingWindow;  // 1 while the first window is being destroyed
extern int showStats;         // developer switch for the statistics overlay; always 0
extern int vertexCount;       // vertices drawn in the current frame
extern int polygonCount;      // polygons drawn in the current frame
extern Texture* whiteTexture; // 1 x 1 opaque white
extern float demoTime;        // demo time of the current frame, in blocks

// Any component asks for the end by incrementing it; the main loop ends after the frame
// in progress once it is non-zero. Incremented from the audio thread too, hence atomic.
extern std::atomic<int> quitCounter;

// Window and message-box title.
inline constexpr const char* kDemoTitle = "VOXA: Ombravel";

// Height in pixels of the picture area: the 16:9 picture letterboxed into the window, so
// screenHeight * aspectScale. Exact (an int times a float fits a double); callers truncate.
double pictureHeight();

// How many workers a capture runs, and with what share of the machine each: derived from
// the cores this process may use and the memory the system has free, so that the workers
// and their encoders fit in memory together.
#pragma once

#include <cstdint>
#include <string>

// Cores this process may run on (its affinity mask, so taskset and container limits count).
int usableCores();
// Memory the system can give without swapping (MemAvailable, or a cgroup's limit when
// lower), in KiB; 0 when it cannot be read.
int64_t availableMemoryKb();

// Peak resident memory of one worker drawing drawWidth x drawHeight pixels (the size times
// the supersampling factor), with its encoder when video is set, in KiB. Measured on Mesa
// llvmpipe: about 200 MiB of program, driver and assets, 48 bytes a drawn pixel for the
// frame buffers and the demo's screen-sized textures, and for x264 on two threads about
// 150 bytes an output pixel.
int64_t workerMemoryKb(int drawWidth, int drawHeight, int outWidth, int outHeight, bool video, bool lossless);

struct JobChoice {
    int jobs = 1;
    bool limitedByMemory = false; // fewer than asked for (or than the cores give) to fit
};

// requested 0: the default for this machine; otherwise requested, lowered only when the
// workers would not fit in memory.
JobChoice chooseJobs(int requested, int cores, int64_t freeKb, int64_t perWorkerKb);

// Rasterizer threads for each worker's GL driver (LP_NUM_THREADS), unless the user set it.
int rasterizerThreads(int jobs, int cores);
// Encoder threads for each worker's ffmpeg.
int encoderThreads(int jobs, int cores);

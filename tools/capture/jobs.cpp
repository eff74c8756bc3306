// The rules are measured on a 15-core machine at 1280x720 (see the README's capture
// section for the figures); what they give on small machines is kept sensible by hand.
#include "tools/capture/jobs.h"

#include "tools/capture/options.h"

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return 1;
}

int64_t availableMemoryKb()
{
    int64_t kb = 0;
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    int64_t value = 0;
    std::string unit;
    while (meminfo >> key >> value >> unit)
        if (key == "MemAvailable:") {
            kb = value;
            break;
        }
    // A container's memory limit, when it is lower than what the system has free.
    std::ifstream limit("/sys/fs/cgroup/memory.max"), used("/sys/fs/cgroup/memory.current");
    int64_t maxBytes = 0, usedBytes = 0;
    if (limit >> maxBytes && used >> usedBytes && maxBytes > usedBytes)
        kb = kb > 0 ? std::min(kb, (maxBytes - usedBytes) / 1024) : (maxBytes - usedBytes) / 1024;
    return kb;
}

int64_t workerMemoryKb(int drawWidth, int drawHeight, int outWidth, int outHeight, bool video, bool lossless)
{
    const int64_t drawn = int64_t(drawWidth) * drawHeight, shown = int64_t(outWidth) * outHeight;
    int64_t bytes = (200ll << 20) + 48 * drawn + 10 * shown;
    if (video)
        bytes += lossless ? (40ll << 20) + 40 * shown : (100ll << 20) + 150 * shown;
    return bytes / 1024;
}

JobChoice chooseJobs(int requested, int cores, int64_t freeKb, int64_t perWorkerKb)
{
    JobChoice c;
    // Each worker keeps one to two cores busy (the rasterizer waits for the whole picture
    // at every copy the frame makes), so a job per core fills the machine.
    const int wanted = requested > 0 ? requested : std::clamp(cores, 1, kMaxJobs);
    c.jobs = wanted;
    if (freeKb > 0 && perWorkerKb > 0) {
        // Leave a quarter of the free memory (at most 2 GiB) to the rest of the system.
        const int64_t spare = freeKb - std::min<int64_t>(freeKb / 4, 2ll << 20);
        const int fit = int(std::clamp<int64_t>(spare / perWorkerKb, 1, kMaxJobs));
        if (fit < wanted) {
            c.jobs = fit;
            c.limitedByMemory = true;
        }
    }
    return c;
}

int rasterizerThreads(int jobs, int cores)
{
    // The cores shared out: alone, a worker gains from the rasterizer's threads (4 jobs
    // with 4 threads each drew twice as fast as with 1); once the jobs fill the cores, 1,
    // 2 or 15 threads made no difference.
    jobs = std::max(jobs, 1);
    return std::clamp((cores + jobs - 1) / jobs, 1, std::max(cores, 1));
}

int encoderThreads(int jobs, int cores)
{
    // The same share for x264; more threads also cost more memory.
    return rasterizerThreads(jobs, cores);
}

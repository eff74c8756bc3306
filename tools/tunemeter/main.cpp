// tunemeter: what the picture gets from the tune. Prints, as Markdown, the band energies'
// spread and what each of their readers makes of them, the loudness and low-end share per
// section, and where the sound ends; optionally plots the bands of a block range to PNG.
//
//   tunemeter [TUNE.ogg] [--fps N] [--plot FROM TO OUT.png]
#include "tools/tunemeter/meter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    const char* path = "data/vika3.ogg";
    int fps = 60;
    struct Plot {
        double from, to;
        const char* png;
    };
    Plot plots[8];
    int plotCount = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fps") == 0 && i + 1 < argc)
            fps = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--plot") == 0 && i + 3 < argc && plotCount < 8) {
            plots[plotCount++] = {std::atof(argv[i + 1]), std::atof(argv[i + 2]), argv[i + 3]};
            i += 3;
        } else if (argv[i][0] != '-')
            path = argv[i];
        else {
            std::fprintf(stderr, "usage: tunemeter [TUNE.ogg] [--fps N] [--plot FROM TO OUT.png]\n");
            return 2;
        }
    }
    if (fps < 1 || fps > 1000) {
        std::fprintf(stderr, "tunemeter: --fps must be 1 to 1000\n");
        return 2;
    }
    meter::Tune tune;
    if (!meter::measureTune(path, fps, tune))
        return 1;
    std::fputs(meter::report(tune).c_str(), stdout);
    for (int i = 0; i < plotCount; ++i)
        if (!meter::plotBands(tune, plots[i].from, plots[i].to, plots[i].png)) {
            std::fprintf(stderr, "tunemeter: cannot write %s\n", plots[i].png);
            return 1;
        }
    return 0;
}

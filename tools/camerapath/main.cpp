// camerapath: builds the box field's camera path from the authored waypoints, checks it
// (clearance from every box at the moment the camera passes, turn rates, the rows after
// interpolation) and writes it as C++ tables.
//
//   camerapath OUTPUT.cpp
#include "tools/camerapath/camerapath.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: camerapath OUTPUT.cpp\n");
        return 1;
    }
    CameraPath path;
    std::string error;
    if (!buildCameraPath(path, error)) {
        if (std::getenv("CAMERAPATH_VERBOSE"))
            std::fputs(pathListing(path).c_str(), stdout);
        std::fprintf(stderr, "camerapath: %s\n", error.c_str());
        return 1;
    }
    const PathReport report = measureCameraPath(path);
    std::printf("clearance %.3f at t = %.4f; %d boxes and %d beams passed within %.1f\n", report.minClearance,
                report.minClearanceT, report.closeBoxes, report.closeBeams, kCloseDistance);
    std::printf("largest step between keys %.2f, largest turn %.2f degrees, row error after interpolation %.5f\n",
                report.maxStepLength, report.maxTurnDeg, report.maxRowError);

    if (std::getenv("CAMERAPATH_VERBOSE"))
        std::fputs(pathListing(path).c_str(), stdout);

    FILE* file = std::fopen(argv[1], "wb");
    if (!file) {
        std::fprintf(stderr, "camerapath: cannot write %s\n", argv[1]);
        return 1;
    }
    const std::string source = pathSource(path);
    const bool written = std::fwrite(source.data(), 1, source.size(), file) == source.size();
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "camerapath: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

// A small helper for the end-to-end scripts: the mode of the first CRTC of the X display.
//   display_mode get        prints WIDTHxHEIGHT of the mode in use
//   display_mode set WxH    adds a mode of that size to the first output (when missing)
//                           and switches to it, as a desktop set to a smaller mode
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

RRMode findOrAddMode(Display* display, Window root, XRRScreenResources* resources, unsigned width, unsigned height)
{
    for (int i = 0; i < resources->nmode; ++i)
        if (resources->modes[i].width == width && resources->modes[i].height == height)
            return resources->modes[i].id;
    std::string name = std::to_string(width) + "x" + std::to_string(height);
    XRRModeInfo info{};
    info.width = width;
    info.height = height;
    info.hSyncStart = width + 40;
    info.hSyncEnd = width + 168;
    info.hTotal = width + 256;
    info.vSyncStart = height + 1;
    info.vSyncEnd = height + 5;
    info.vTotal = height + 28;
    info.dotClock = static_cast<unsigned long>(info.hTotal) * info.vTotal * 60;
    info.name = name.data();
    info.nameLength = static_cast<unsigned>(name.size());
    const RRMode mode = XRRCreateMode(display, root, &info);
    XRRAddOutputMode(display, resources->outputs[0], mode);
    return mode;
}

} // namespace

int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "display_mode: cannot open the display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResources(display, root);
    if (!resources || resources->ncrtc < 1 || resources->noutput < 1) {
        std::fprintf(stderr, "display_mode: no CRTC or output\n");
        return 2;
    }
    int result = 2;
    if (argc == 2 && std::strcmp(argv[1], "get") == 0) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[0]);
        std::printf("%ux%u\n", crtc->width, crtc->height);
        XRRFreeCrtcInfo(crtc);
        result = 0;
    }
    unsigned width = 0, height = 0;
    if (result != 0 && argc == 3 && std::strcmp(argv[1], "set") == 0 &&
        std::sscanf(argv[2], "%ux%u", &width, &height) == 2) {
        const RRMode mode = findOrAddMode(display, root, resources, width, height);
        XSync(display, False);
        XRRFreeScreenResources(resources);
        resources = XRRGetScreenResources(display, root);
        const Status status = XRRSetCrtcConfig(display, resources, resources->crtcs[0], CurrentTime, 0, 0, mode,
                                               RR_Rotate_0, &resources->outputs[0], 1);
        XSync(display, False);
        result = status == RRSetConfigSuccess ? 0 : 1;
    } else if (result != 0) {
        std::fprintf(stderr, "usage: display_mode get | display_mode set WxH\n");
    }
    XRRFreeScreenResources(resources);
    XCloseDisplay(display);
    return result;
}

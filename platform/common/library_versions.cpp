// Asks each library for its own version: SDL and GTK at run time and at build time,
// libvorbis, and the GL renderer of a 1 x 1 EGL pbuffer on Mesa's surfaceless platform,
// which needs no display. The GL strings are read through EGL's own entry-point lookup so
// nothing depends on which GL library the process dispatches through.
#include "platform/common/library_versions.h"

#include "platform/window/egl_display.h"

#include <SDL.h>
#include <gtk/gtk.h>
#include <vorbis/codec.h>

#include <cstdio>

namespace
{

std::string line(const char* format, auto... args)
{
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

std::string glRenderer()
{
    EGLDisplay display = EGL_NO_DISPLAY;
    if (headlessOpenDisplay(&display) != EglFailure::None)
        return "GL: not readable without a window (no EGL display)\n";
    EglConfigRequest request;
    request.alphaBits = 0;
    EGLConfig config = headlessChooseConfig(display, request);
    EglPbuffer pbuffer;
    if (!config || headlessCreatePbuffer(display, config, 1, 1, &pbuffer) != EglFailure::None)
        return "GL: not readable without a window (no EGL context)\n";
    using GetString = const unsigned char* (*)(unsigned);
    const auto getString = reinterpret_cast<GetString>(eglGetProcAddress("glGetString"));
    const unsigned kRenderer = 0x1F01, kVersion = 0x1F02; // GL_RENDERER, GL_VERSION
    const unsigned char* renderer = getString ? getString(kRenderer) : nullptr;
    const unsigned char* version = getString ? getString(kVersion) : nullptr;
    std::string text = line("GL: %s, OpenGL %s (headless EGL context)\n",
                            renderer ? reinterpret_cast<const char*>(renderer) : "unknown",
                            version ? reinterpret_cast<const char*>(version) : "unknown");
    headlessDestroyPbuffer(display, &pbuffer);
    return text;
}

} // namespace

std::string libraryVersions()
{
    SDL_version built, running;
    SDL_VERSION(&built);
    SDL_GetVersion(&running);
    std::string text = line("SDL: %d.%d.%d (built with %d.%d.%d)\n", running.major, running.minor, running.patch,
                            built.major, built.minor, built.patch);
    text += line("GTK: %u.%u.%u (built with %d.%d.%d)\n", gtk_get_major_version(), gtk_get_minor_version(),
                 gtk_get_micro_version(), GTK_MAJOR_VERSION, GTK_MINOR_VERSION, GTK_MICRO_VERSION);
    text += line("libvorbis: %s\n", vorbis_version_string());
    text += glRenderer();
    return text;
}

// What the program runs on, for --version: the versions of the libraries it was built with
// and runs with, and the GL renderer as far as it can be read without opening a window.
#pragma once

#include <string>

// Lines of "name: version" text, each ending in a newline: SDL (running and built with),
// GTK, libvorbis, and the GL renderer of a headless EGL context (the one a window on this
// display would most likely get), or a line saying why it could not be read.
std::string libraryVersions();

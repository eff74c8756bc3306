// The small file readers that the music and the JPEG loader share. A failure to open or
// read is a fatal error naming the path; with FUCK_PLIX set the callers get null or -1.
#pragma once

#include <cstdio>

unsigned char* plixLoadFile(const char* path); // whole file, caller owns it
long plixFileSize(const char* path);
FILE* plixOpenFile(const char* path); // "rb"; the caller closes it

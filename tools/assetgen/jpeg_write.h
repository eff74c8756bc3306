// Baseline JPEG encoding of 8-bit RGB pixels for the asset generator.
#pragma once

#include <string>

// Writes width x height RGB triples (rows top first) as a baseline, three-component JPEG
// with full-resolution chroma. Returns false after printing the reason on standard error.
bool writeJpeg(const std::string& path, int width, int height, const unsigned char* rgb, int quality = 90);

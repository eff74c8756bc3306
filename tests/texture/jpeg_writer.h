// Small JPEG files for the texture tests and benchmarks, written with the JPEG library's
// compressor, and a scratch folder to hold them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class JpegKind { Colour, Greyscale, Cmyk };

// Writes width x height pixels of components bytes each (3 for Colour, 1 for Greyscale,
// 4 for Cmyk), top row first, at quality 100. Returns false when the file cannot be made.
bool writeJpeg(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels,
               JpegKind kind = JpegKind::Colour);

// A colour picture whose pixel (x, y) is (x * 255 / (width - 1), y * 255 / (height - 1), 128).
bool writeGradientJpeg(const std::string& path, int width, int height);

// A fresh folder under the system's temporary directory, made once per test run and
// removed at its end.
const std::string& scratchFolder();

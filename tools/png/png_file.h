// RGB pictures as PNG files, for the programs and tests that write what they draw: the
// capture tool's frames, the tune meter's plots and the demo tests' frames.
#pragma once

#include <cstdint>
#include <string>

// How hard to compress: Fast for the many large frames of a capture, Smallest for files
// kept in the repository (all filters, level 9).
enum class PngPacking { Fast, Smallest };

// rgb holds height rows of width * 3 bytes, top row first. False when the file cannot be
// written (the reason is in errno).
bool writePngFile(const std::string& path, int width, int height, const uint8_t* rgb,
                  PngPacking packing = PngPacking::Fast);

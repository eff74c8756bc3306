// The capture's output files: frames as RGB PNGs (tools/png), the sound as 16-bit stereo
// WAV, each written under a partial name in its own folder and renamed when whole, so a
// final name always holds a complete file.
#pragma once

#include "tools/png/png_file.h"

#include <sys/types.h>

#include <cstdint>
#include <string>

// Interleaved stereo floats in -1..1 (clipped) as 16-bit PCM.
struct WavWriter;
WavWriter* wavOpen(const std::string& path, int rate);
bool wavWrite(WavWriter* wav, const float* stereo, int frames);
// Fills in the header's lengths and closes; false if anything failed on the way.
bool wavClose(WavWriter* wav);

// Creates the directory and its parents; false when that fails.
bool makeDirectories(const std::string& path);
// The folder a path lies in ("." for a bare name).
std::string folderOf(const std::string& path);
// The name a file is written under until it is whole: hidden, in the same folder, marked
// with the writing capture's process id and keeping the extension (ffmpeg reads it):
// out/frame-000001.png -> out/.frame-000001.1234.part.png
std::string partialPath(const std::string& path, pid_t owner);
// Renames a whole partial file to its final name; false (errno set) when that fails.
bool commitFile(const std::string& partial, const std::string& path);
// Removes the partial files the given capture left in folder; how many there were.
int removePartials(const std::string& folder, pid_t owner);

// Writes a PNG under its partial name and renames it; on failure nothing stays and errno
// tells why.
bool writePngWhole(const std::string& path, pid_t owner, int width, int height, const uint8_t* rgb);

// Free bytes for an unprivileged writer in the folder's file system; -1 when unknown.
int64_t freeBytes(const std::string& folder);
// A folder can take a new file: made, written and removed. Empty when it can; otherwise
// the reason ("Permission denied", "No such file or directory", ...).
std::string probeFolder(const std::string& folder, pid_t owner);

// The asset generator's writers. Each makes its files deterministically (the same bytes
// on every run) and returns false after printing a reason on standard error.
#pragma once

#include <string>

// The tune, an Ogg Vorbis file.
bool writeTune(const std::string& path);

// The seven pictures, as JPEG files named as the demo loads them, into dir.
bool writePictures(const std::string& dir);

// The 320 x 100 banner of the setup dialog, a 24-bit uncompressed BMP.
bool writeBanner(const std::string& path);

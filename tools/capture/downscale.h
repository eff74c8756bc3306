// Supersampling's last step: the picture drawn at an integer multiple of the size, scaled
// down to the size.
#pragma once

#include <cstdint>

// Each output pixel is the mean of its factor x factor block, taken in linear light (the
// sRGB curve undone and redone), so thin bright lines keep their weight. rgb holds
// outWidth * factor by outHeight * factor pixels, top row first, 3 bytes each.
void downscale(const uint8_t* rgb, int outWidth, int outHeight, int factor, uint8_t* out);

// The overlay's built-in 4 x 8 font: one 32-bit word per character code, 8 rows of 4
// pixels from the top, leftmost pixel first; pixel (row k, column l) is bit 31 - (4k + l).
// Only the at sign, the digits, the letters, the point and the colon have pixels.
#pragma once

#include <cstdint>

uint32_t fontGlyph(unsigned char code);

inline bool glyphPixel(uint32_t word, int row, int column)
{
    return (word >> (31 - (4 * row + column))) & 1u;
}

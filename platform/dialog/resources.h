// Files compiled into the program: the setup dialog's template and its banner bitmap.
#pragma once

#include <cstddef>

struct EmbeddedFile {
    const unsigned char* data;
    size_t size;
};

// The dialog template of that id, or {nullptr, 0}.
EmbeddedFile embeddedDialogTemplate(int id);
// The bitmap of that id (an uncompressed BMP file), or {nullptr, 0}.
EmbeddedFile embeddedBitmap(int id);

// A decoded bitmap: rows top first, 3 bytes (red, green, blue) per pixel, no padding.
struct DecodedBitmap {
    int width;
    int height;
    unsigned char* pixels; // width * height * 3 bytes; free with std::free
};

// Decodes an uncompressed 24-bit BMP (bottom-up or top-down). False for anything else:
// a short or truncated file, another depth, compression, or a size beyond 32768 a side.
bool decodeBitmap(const unsigned char* data, size_t size, DecodedBitmap* out);

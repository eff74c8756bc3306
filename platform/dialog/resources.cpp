// Lookup of the files compiled into the program, and the decoder of its banner format.
#include "platform/dialog/resources.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Maps fixed ids to byte arrays defined elsewhere and turns a BMP file into tightly packed,
// top-first RGB rows. The lookups hand out pointers to the embedded bytes without copying, while
// the decoder allocates a new buffer that its caller must free. An unknown id gives null data,
// which the decoder rejects, so a lookup result can be passed straight on.
extern const unsigned char setupTemplate[];
extern const size_t setupTemplateSize;
extern const unsigned char setupBanner[];
extern const size_t setupBannerSize;

EmbeddedFile embeddedDialogTemplate(int id)
{
    if (id == 101)
        return {setupTemplate, setupTemplateSize};
    return {nullptr, 0};
}

EmbeddedFile embeddedBitmap(int id)
{
    if (id == 2001)
        return {setupBanner, setupBannerSize};
    return {nullptr, 0};
}

namespace
{

// Assembles little-endian bytes one by one, so neither alignment nor host byte order matters. The
// casts keep the shift by 24 out of signed int.
uint32_t read32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t read16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

} // namespace

bool decodeBitmap(const unsigned char* data, size_t size, DecodedBitmap* out)
{
    constexpr size_t fileHeader = 14, infoHeader = 40;
    // These 54 bytes cover every header field read below.
    if (!data || !out || size < fileHeader + infoHeader || data[0] != 'B' || data[1] != 'M')
        return false;
    const uint32_t offset = read32(data + 10);
    const uint32_t headerSize = read32(data + 14);
    const auto width = static_cast<int32_t>(read32(data + 18));
    const auto rawHeight = static_cast<int32_t>(read32(data + 22));
    const uint16_t planes = read16(data + 26);
    const uint16_t bits = read16(data + 28);
    const uint32_t compression = read32(data + 30);
    if (headerSize < infoHeader || planes != 1 || bits != 24 || compression != 0)
        return false;
    // The limits keep the negation of rawHeight and the size products below from overflowing.
    if (width <= 0 || width > 32768 || rawHeight == 0 || rawHeight < -32768 || rawHeight > 32768)
        return false;
    const bool bottomUp = rawHeight > 0;
    const int height = bottomUp ? rawHeight : -rawHeight;
    // BMP rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes and takes 16.
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    // Comparing offset with size first keeps the subtraction from wrapping around.
    if (offset < fileHeader + headerSize || offset > size || size - offset < stride * size_t(height))
        return false;

    auto* pixels = static_cast<unsigned char*>(std::malloc(size_t(width) * size_t(height) * 3));
    if (!pixels)
        return false;
    for (int row = 0; row < height; ++row) {
        // For a bottom-up image of height 3, output row 0 reads stored row 2.
        const unsigned char* source = data + offset + stride * size_t(bottomUp ? height - 1 - row : row);
        unsigned char* target = pixels + size_t(row) * size_t(width) * 3;
        for (int x = 0; x < width; ++x) {
            // BMP stores blue first, so the outer bytes swap.
            target[x * 3 + 0] = source[x * 3 + 2];
            target[x * 3 + 1] = source[x * 3 + 1];
            target[x * 3 + 2] = source[x * 3 + 0];
        }
    }
    out->width = width;
    out->height = height;
    out->pixels = pixels;
    return true;
}

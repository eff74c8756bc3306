// writeBanner: the setup dialog's 320 x 100 banner, the group's name in large white serif
// capitals on black, stored as an uncompressed 24-bit BMP (bottom-up rows of blue, green,
// red, each row padded to four bytes; 320 * 3 needs no padding).
#include "tools/assetgen/assetgen.h"
#include "tools/assetgen/font.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{

constexpr int kWidth = 320, kHeight = 100;

void put16(std::vector<unsigned char>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<unsigned char>& out, uint32_t v)
{
    put16(out, v & 0xFFFFu);
    put16(out, v >> 16);
}

} // namespace

bool writeBanner(const std::string& path)
{
    Coverage cover;
    if (!renderTextToWidth(kSerifBoldFont, "VOXA", 248, 0.06f, cover))
        return false;
    if (cover.height > kHeight - 8) {
        std::fprintf(stderr, "assetgen: banner lettering is %d pixels tall, more than fits\n", cover.height);
        return false;
    }

    const int stride = (kWidth * 3 + 3) & ~3;
    const uint32_t pixelBytes = uint32_t(stride) * kHeight, offset = 14 + 40;
    std::vector<unsigned char> file;
    file.reserve(offset + pixelBytes);
    file.push_back('B');
    file.push_back('M');
    put32(file, offset + pixelBytes); // file size
    put32(file, 0);                   // reserved
    put32(file, offset);
    put32(file, 40); // BITMAPINFOHEADER
    put32(file, kWidth);
    put32(file, kHeight); // positive: rows stored bottom-up
    put16(file, 1);       // planes
    put16(file, 24);      // bits per pixel
    put32(file, 0);       // no compression
    put32(file, pixelBytes);
    put32(file, 2835); // 72 dpi, in pixels per metre
    put32(file, 2835);
    put32(file, 0); // no palette
    put32(file, 0);

    const int x0 = (kWidth - cover.width) / 2, y0 = (kHeight - cover.height) / 2;
    for (int row = kHeight - 1; row >= 0; --row) {
        const int cy = row - y0;
        for (int x = 0; x < kWidth; ++x) {
            const int cx = x - x0;
            const bool inside = cx >= 0 && cx < cover.width && cy >= 0 && cy < cover.height;
            const unsigned char v = inside ? cover.at(cx, cy) : 0;
            file.insert(file.end(), 3, v);
        }
        file.insert(file.end(), size_t(stride - kWidth * 3), 0);
    }

    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        std::perror(("assetgen: cannot write " + path).c_str());
        return false;
    }
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "assetgen: cannot finish writing %s\n", path.c_str());
        std::remove(path.c_str());
        return false;
    }
    return true;
}

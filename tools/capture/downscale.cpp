// The supersampled picture's resolve: a box filter in linear light. Tables make it a few
// additions a sample; the way back picks, for each 16-bit linear value, the nearest code.
#include "tools/capture/downscale.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{

// sRGB code value to linear light in 16 bits, and back from 16 bits.
struct LinearTables {
    std::array<uint16_t, 256> toLinear;
    std::vector<uint8_t> fromLinear;
    LinearTables() : fromLinear(65536)
    {
        auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        for (int i = 0; i < 256; ++i)
            toLinear[size_t(i)] = uint16_t(std::lrint(linear(i / 255.0) * 65535.0));
        // Each linear value maps to the code whose own linear value lies nearest.
        int code = 0;
        for (int v = 0; v < 65536; ++v) {
            while (code < 255 &&
                   std::abs(int(toLinear[size_t(code + 1)]) - v) <= std::abs(int(toLinear[size_t(code)]) - v))
                ++code;
            fromLinear[size_t(v)] = uint8_t(code);
        }
    }
};

} // namespace

void downscale(const uint8_t* rgb, int outWidth, int outHeight, int factor, uint8_t* out)
{
    static const LinearTables tables;
    const size_t inRow = size_t(outWidth) * factor * 3;
    const uint32_t samples = uint32_t(factor * factor);
    for (int y = 0; y < outHeight; ++y)
        for (int x = 0; x < outWidth; ++x)
            for (int c = 0; c < 3; ++c) {
                uint32_t sum = 0;
                for (int j = 0; j < factor; ++j) {
                    const uint8_t* p = rgb + size_t(y * factor + j) * inRow + size_t(x) * factor * 3 + size_t(c);
                    for (int i = 0; i < factor; ++i)
                        sum += tables.toLinear[p[size_t(i) * 3]];
                }
                out[(size_t(y) * outWidth + size_t(x)) * 3 + size_t(c)] =
                    tables.fromLinear[(sum + samples / 2) / samples];
            }
}

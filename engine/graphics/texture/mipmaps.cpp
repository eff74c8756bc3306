// The engine's two mip builders. buildSincMipmaps halves procedural images with a 16-tap
// windowed sinc, colour as squared intensity (gamma 2) and alpha linearly, zero outside the
// image; uploadTextureImage re-uploads a per-frame image with a plain 2 x 2 box filter that
// works in place and allocates nothing.
#include "engine/graphics/texture/texture.h"

#include "engine/base/gl.h"
#include "engine/base/mathx.h"
#include "engine/base/scratch.h"

#include <array>
#include <cmath>
#include <cstring>

namespace
{

constexpr int kTaps = 16;
constexpr int kPad = 8; // zero texels on each side of a line, enough for every tap

std::array<float, kTaps> sincKernel()
{
    std::array<float, kTaps> k{};
    float sum = 0.0f;
    for (int t = 0; t < kTaps; ++t) {
        const float d = static_cast<float>(t) - 7.5f;
        // PI_APPROX / 2.2 and PI_APPROX / 16, as the engine has always used them.
        const float x = std::fabs(d * 1.4279921f);
        const double sinc = x < 0.0001f ? 1.0 : std::sin(static_cast<double>(x)) / x;
        const double c = std::cos(d * 0.19634891584936207);
        k[t] = static_cast<float>(sinc * c * c);
        sum += k[t];
    }
    const float norm = static_cast<float>(1.0 / sum);
    for (float& weight : k)
        weight *= norm;
    return k;
}

void uploadLevel(int level, int width, int height, const uint8_t* pixels)
{
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

// Filters count lines of length n (stored stride apart in plane, one element step apart)
// and halves them: out[m] = sum k[t] * in[2m + 8 - t], zero outside 0..n-1. Each line
// goes through the padded work area first, since out[m] still needs inputs that the
// in-place result would already have overwritten.
void filterAndHalve(float* plane, int n, int count, int lineStride, int step, float* work,
                    const std::array<float, kTaps>& k)
{
    const int half = n / 2;
    std::memset(work, 0, sizeof(float) * (n + 2 * kPad));
    for (int line = 0; line < count; ++line) {
        float* data = plane + static_cast<size_t>(line) * lineStride;
        for (int i = 0; i < n; ++i)
            work[kPad + i] = data[static_cast<size_t>(i) * step];
        for (int m = 0; m < half; ++m) {
            float sum = 0.0f;
            const float* centre = work + kPad + 2 * m + 8;
            for (int t = 0; t < kTaps; ++t)
                sum += k[t] * centre[-t];
            data[static_cast<size_t>(m) * step] = sum;
        }
    }
}

uint8_t toByte(float v)
{
    // Negative or NaN gives 0; the comparison is false for NaN.
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<uint8_t>(static_cast<int>(v));
}

} // namespace

void sincMipKernel(float weights[16])
{
    const std::array<float, kTaps> k = sincKernel();
    for (int t = 0; t < kTaps; ++t)
        weights[t] = k[t];
}

void buildSincMipmaps(int width, int height, uint8_t* pixels)
{
    const std::array<float, kTaps> k = sincKernel();

    void* mark = tempmalloc(0);
    const uint64_t planeBytes = uint64_t(width) * uint64_t(height) * sizeof(float);
    const uint64_t workBytes = (uint64_t(width) + 16) * (uint64_t(height) + 16) * sizeof(float);
    auto scratchSize = [](uint64_t bytes) { return bytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bytes); };
    auto* plane = static_cast<float*>(tempmalloc(scratchSize(planeBytes)));
    auto* work = plane ? static_cast<float*>(tempmalloc(scratchSize(workBytes))) : nullptr;

    uploadLevel(0, width, height, pixels);
    if (!work) {
        // The arena has already reported it; keep the base level and no smaller ones.
        tmpfree(mark);
        return;
    }

    int level = 1;
    int w = width;
    int h = height;
    while (w > 1 || h > 1) {
        const int newW = w >= 2 ? w / 2 : 1;
        const int newH = h >= 2 ? h / 2 : 1;
        for (int c = 0; c < 4; ++c) {
            const bool colour = c < 3;
            const size_t count = static_cast<size_t>(w) * h;
            for (size_t i = 0; i < count; ++i) {
                const float v = static_cast<float>(pixels[i * 4 + c] * 0.00392156862745098);
                plane[i] = colour ? v * v : v;
            }
            // Vertically first: h lines become h/2, every column filtered.
            if (h >= 2)
                filterAndHalve(plane, h, w, 1, w, work, k);
            // Then horizontally on the remaining rows, which still have stride w.
            if (w >= 2)
                filterAndHalve(plane, w, newH, w, 1, work, k);
            // Back into byte c of a newW x newH image. Only byte c moves, so the channels
            // still to come keep the previous level.
            for (int y = 0; y < newH; ++y) {
                for (int x = 0; x < newW; ++x) {
                    const float v = plane[static_cast<size_t>(y) * w + x];
                    const float out = colour ? std::sqrt(v) * 255.9f : v * 255.9f;
                    pixels[(static_cast<size_t>(y) * newW + x) * 4 + c] = toByte(out);
                }
            }
        }
        uploadLevel(level, newW, newH, pixels);
        ++level;
        w = newW;
        h = newH;
    }
    tmpfree(mark);
}

void uploadTextureImage(const Texture* texture, uint8_t* pixels)
{
    bindTexture(texture, 0);
    if (!texture)
        return;
    int w = texture->width;
    int h = texture->height;
    uploadLevel(0, w, h, pixels);
    if (texture->mode & TF_NO_MIPMAP)
        return;

    int level = 1;
    while (w > 1 || h > 1) {
        if (w >= 2 && h >= 2) {
            // In place: output pixel i reads input pixels at indices >= i only.
            const int halfW = w / 2;
            const int halfH = h / 2;
            for (int y = 0; y < halfH; ++y) {
                const uint8_t* row0 = pixels + static_cast<size_t>(2 * y) * w * 4;
                const uint8_t* row1 = row0 + static_cast<size_t>(w) * 4;
                uint8_t* out = pixels + static_cast<size_t>(y) * halfW * 4;
                for (int x = 0; x < halfW; ++x) {
                    for (int c = 0; c < 4; ++c) {
                        const int sum = row0[8 * x + c] + row0[8 * x + 4 + c] + row1[8 * x + c] + row1[8 * x + 4 + c];
                        out[4 * x + c] = static_cast<uint8_t>((sum + 2) / 4);
                    }
                }
            }
            w = halfW;
            h = halfH;
        } else {
            // A line image keeps its buffer; only the size shrinks.
            w = (w + 1) / 2;
            h = (h + 1) / 2;
        }
        uploadLevel(level, w, h, pixels);
        ++level;
    }
}

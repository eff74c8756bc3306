// Loading-time costs: the sinc mip builder on the noise texture's 256 x 256, and everything
// the asset loader makes of textures for a 1280 x 720 screen (five pictures, two with alpha
// companions, the noise texture, two screen textures and the glow chain). The goal for the
// second is under 150 ms. Run from the repo root: it uses data/ when the pictures are
// there, and stand-ins of the same sizes otherwise.
#include "engine/base/gl.h"
#include "engine/graphics/texture/texture.h"
#include "tests/gl_fixture.h"
#include "tests/texture/jpeg_writer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

HeadlessContext* benchContext()
{
    static HeadlessContext* context = [] {
        GLFixtureConfig config;
        config.width = 1280;
        config.height = 720;
        config.aspectScale = 1.0f;
        return openTestContext(config);
    }();
    return context;
}

struct Picture {
    const char* name;
    int width, height;
};

// The loader's five pictures and two companions, at the generator's sizes.
const Picture kPictures[] = {{"pallero1.jpg", 256, 256},   {"voxa.jpg", 960, 540},      {"voxa_a.jpg", 960, 540},
                             {"endscreen.jpg", 1024, 576}, {"ombravel.jpg", 1024, 576}, {"ombravel_a.jpg", 1024, 576},
                             {"iris.jpg", 1024, 512}};

// The folder the pictures come from: data/ when complete, else stand-ins written once.
std::string pictureFolder(bool* real)
{
    bool complete = true;
    for (const Picture& p : kPictures)
        complete = complete && std::filesystem::exists(std::string("data/") + p.name);
    *real = complete;
    if (complete)
        return "data";
    // Gradients with grain, so the entropy-coded data is closer to a detailed picture's
    // than a smooth gradient's (which decodes faster).
    static const bool written = [] {
        uint32_t seed = 1;
        for (const Picture& p : kPictures) {
            std::vector<uint8_t> rgb(static_cast<size_t>(p.width) * p.height * 3);
            for (int y = 0; y < p.height; ++y) {
                for (int x = 0; x < p.width; ++x) {
                    seed = seed * 69069 + 1;
                    const int grain = static_cast<int>(seed >> 27) - 16;
                    uint8_t* px = &rgb[(static_cast<size_t>(y) * p.width + x) * 3];
                    px[0] = static_cast<uint8_t>(std::clamp(x * 255 / p.width + grain, 0, 255));
                    px[1] = static_cast<uint8_t>(std::clamp(y * 255 / p.height + grain, 0, 255));
                    px[2] = static_cast<uint8_t>(std::clamp(128 + grain, 0, 255));
                }
            }
            writeJpeg(scratchFolder() + "/" + p.name, p.width, p.height, rgb);
        }
        return true;
    }();
    (void)written;
    return scratchFolder();
}

void release(Texture* texture)
{
    glDeleteTextures(1, &texture->name);
    delete texture;
}

void BM_SincMipmaps256(benchmark::State& state)
{
    if (!benchContext()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    std::vector<uint8_t> source(256 * 256 * 4);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    std::vector<uint8_t> pixels(source.size());
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    for (auto _ : state) {
        std::memcpy(pixels.data(), source.data(), source.size());
        buildSincMipmaps(256, 256, pixels.data());
        glFinish();
    }
    glDeleteTextures(1, &name);
}
BENCHMARK(BM_SincMipmaps256)->Unit(benchmark::kMillisecond);

void BM_LoadTextureAssets1280x720(benchmark::State& state)
{
    if (!benchContext()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    bool real = false;
    const std::string dir = pictureFolder(&real);
    auto path = [&](const char* name) { return dir + "/" + name; };
    const std::string pallero = path("pallero1.jpg"), voxa = path("voxa.jpg"), voxaAlpha = path("voxa_a.jpg"),
                      end = path("endscreen.jpg"), title = path("ombravel.jpg"), titleAlpha = path("ombravel_a.jpg"),
                      iris = path("iris.jpg");
    for (auto _ : state) {
        Texture* made[] = {
            loadJpegTexture(pallero.c_str(), nullptr, 0),
            loadJpegTexture(voxa.c_str(), voxaAlpha.c_str(), 0),
            loadJpegTexture(end.c_str(), nullptr, 0),
            loadJpegTexture(title.c_str(), titleAlpha.c_str(), 0),
            loadJpegTexture(iris.c_str(), nullptr, 0),
            createNoiseTexture(256, 256, 0),
            createScreenTexture(),
            createScreenTexture(),
        };
        TextureChain* chain = createTextureChain();
        glFinish();

        state.PauseTiming();
        for (Texture* texture : made)
            release(texture);
        for (int k = 0; k < chain->count; ++k)
            glDeleteTextures(1, &chain->levels[k].name);
        delete[] chain->levels;
        delete chain;
        glFinish();
        state.ResumeTiming();
    }
    state.SetLabel(real ? "data/" : "stand-in pictures");
}
BENCHMARK(BM_LoadTextureAssets1280x720)->Unit(benchmark::kMillisecond);

} // namespace

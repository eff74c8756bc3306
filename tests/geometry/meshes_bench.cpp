// Costs of the particle drawer (32,768 particles, unsorted and sorted), of the radix sort
// on a full set of records next to a plain copy of them, and of building the 32 x 32 sphere.
#include "engine/graphics/geometry/generators.h"
#include "engine/graphics/geometry/particles.h"

#include "engine/base/gl.h"
#include "engine/graphics/render/viewport.h"
#include "engine/graphics/texture/texture.h"
#include "tests/geometry/mesh_support.h"
#include "tests/gl_fixture.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{

uint32_t benchState = 12345;
float nextUnit()
{
    benchState = benchState * 69069u + 1u;
    return static_cast<float>(benchState >> 8) / (1 << 24);
}

HeadlessContext* context()
{
    static HeadlessContext* shared = openTestContext();
    return shared;
}

void BM_DrawParticles(benchmark::State& state)
{
    if (!context()) {
        state.SkipWithError("no GL context");
        return;
    }
    const int32_t count = 32768;
    std::vector<float> positions;
    for (int32_t i = 0; i < count; ++i)
        positions.insert(positions.end(), {nextUnit() * 2 - 1, nextUnit() * 2 - 1, -1 - nextUnit() * 5});
    const uint8_t white[4] = {255, 255, 255, 255};
    Texture texture{0, 1, 1, 1, 1, 1, TF_NO_MIPMAP};
    glGenTextures(1, &texture.name);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    Camera camera = defaultCamera(1.0f);
    camera.eye[2] = 0.0f;
    camera.centre[2] = -1.0f;
    const int32_t flags = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        // Tiny quads, so the rasterizer's share stays small; glFinish keeps the queue from
        // carrying work over into the next iteration.
        drawParticles(&texture, positions.data(), nullptr, nullptr, nullptr, nullptr, count, camera, 0.001f, 1.0f,
                      flags, RF_NO_DEPTH_TEST | RF_BLEND_ADD);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * count);
    glDeleteTextures(1, &texture.name);
}
BENCHMARK(BM_DrawParticles)->Arg(0)->Arg(PF_SORT)->Unit(benchmark::kMicrosecond);

std::vector<SortRecord> randomRecords()
{
    std::vector<SortRecord> records(kMaxParticles);
    for (int32_t i = 0; i < kMaxParticles; ++i)
        records[i] = {(nextUnit() - 0.3f) * 100.0f, static_cast<uint32_t>(i)};
    return records;
}

// Full capacity, and the most any caller passes.
void BM_Radixsort(benchmark::State& state)
{
    const int32_t count = static_cast<int32_t>(state.range(0));
    const auto records = randomRecords();
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(sortRecords, records.data(), count * sizeof(SortRecord));
        state.ResumeTiming();
        plixRadixsort(count);
        benchmark::DoNotOptimize(sortRecords[0]);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Radixsort)->Arg(kMaxParticles)->Arg(32768)->Unit(benchmark::kMicrosecond);

// The yardstick for the sort: one copy of the same records into the other buffer.
void BM_CopyRecords(benchmark::State& state)
{
    const int32_t count = static_cast<int32_t>(state.range(0));
    const auto records = randomRecords();
    std::memcpy(sortRecords, records.data(), sizeof sortRecords);
    for (auto _ : state) {
        for (int32_t i = 0; i < count; ++i)
            sortBuffer[i] = sortRecords[i];
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CopyRecords)->Arg(kMaxParticles)->Arg(32768)->Unit(benchmark::kMicrosecond);

void BM_BuildSphere32(benchmark::State& state)
{
    if (!context()) {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state) {
        Mesh* sphere = buildSphereMesh(32, 32, 0);
        state.PauseTiming();
        glDeleteLists(sphere->displayList, 1);
        releaseMesh(sphere, nullptr, nullptr, true);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildSphere32)->Unit(benchmark::kMicrosecond);

} // namespace

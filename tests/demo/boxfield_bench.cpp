// Scene two's cost at 1280 x 720 on the software rasterizer: the CPU generation of the
// field alone, the whole scene, the same GL work issued as plain calls (the floor), and
// the Director's fixed passes for comparison.
#include "demo/boxfield.h"
#include "demo/boxfield_path.h"
#include "demo/director.h"
#include "demo/scenes.h"
#include "engine/base/mathx.h"
#include "engine/graphics/geometry/mesh.h"
#include "tests/demo/scene_bench.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{

constexpr float kBenchTime = 4.0f; // mid-flight, the field all around

void generation(benchmark::State& state)
{
    static float centres[3 * kBoxFieldCount], halves[3 * kBoxFieldCount];
    float t = kBenchTime;
    for (auto _ : state) {
        buildBoxField(t, centres, halves);
        benchmark::DoNotOptimize(centres);
        t += 1e-4f;
    }
    state.SetItemsProcessed(state.iterations() * kBoxFieldCount);
}
BENCHMARK(generation)->Name("boxfield/generation_cpu");

void scene(benchmark::State& state)
{
    openBenchContext();
    for (auto _ : state) {
        drawScene(kBoxField, kBenchTime, kBenchTime + 19.75f, nullptr, 0, &glowChain->levels[0]);
        glFinish();
    }
}
BENCHMARK(scene)->Name("boxfield/scene_gl")->Unit(benchmark::kMillisecond);

// The whole frame through the Director at the same local time: the scene and the fixed passes.
void wholeFrame(benchmark::State& state)
{
    openBenchContext();
    const float bands[4] = {0, 0, 0, 0};
    for (auto _ : state) {
        drawDemoFrame(24.0f, bands);
        glFinish();
    }
}
BENCHMARK(wholeFrame)->Name("boxfield/director_frame_gl")->Unit(benchmark::kMillisecond);

// The same frame as plain GL: one clear, the sphere's display list, the 5000 boxes from a
// vertex array built beforehand in 40 indexed draws, and the edge pass.
void floorFrame(benchmark::State& state)
{
    openBenchContext();
    static float centres[3 * kBoxFieldCount], halves[3 * kBoxFieldCount];
    buildBoxField(kBenchTime, centres, halves);
    std::vector<float> vertices;
    for (int k = 0; k < kBoxFieldCount; ++k) {
        const float* c = centres + 3 * k;
        const float* e = halves + 3 * k;
        const float x0 = c[0] - e[0], x1 = c[0] + e[0], y0 = c[1] - e[1], y1 = c[1] + e[1];
        const float z0 = c[2] - e[2], z1 = c[2] + e[2];
        const float quads[24][3] = {
            {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, {x0, y1, z1}, {x1, y1, z1},
            {x1, y1, z0}, {x0, y1, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0},
            {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, {x1, y0, z1}, {x1, y1, z1},
            {x0, y1, z1}, {x0, y0, z1}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0},
        };
        for (const auto& v : quads)
            vertices.insert(vertices.end(), v, v + 3);
    }
    std::vector<uint32_t> indices(128 * 24);
    for (uint32_t i = 0; i < indices.size(); ++i)
        indices[i] = i;

    // The camera's matrices as pathCamera leaves them.
    resetSceneState(nullptr);
    currentTarget = sceneTarget;
    pathCamera(kBenchTime / 9.0f, postab, xtab, ytab, ztab, pcnt);
    float projection[16], view[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    currentTarget = nullptr;

    for (auto _ : state) {
        glViewport(0, 0, 1280, 720);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(projection);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(view);

        glPushMatrix();
        glScalef(256.0f, 256.0f, 256.0f);
        glRotatef(180.0f, 1.0f, 0.0f, 0.0f);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, irisTexture->name);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glColor3f(1, 1, 1);
        glCallList(sphereMesh->displayList);
        glPopMatrix();

        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        glColor4f(0.25f, 0.25f, 0.25f, 1.0f);
        glEnableClientState(GL_VERTEX_ARRAY);
        for (int first = 0; first < kBoxFieldCount; first += 128) {
            const int n = first + 128 <= kBoxFieldCount ? 128 : kBoxFieldCount - first;
            glVertexPointer(3, GL_FLOAT, 0, vertices.data() + first * 72);
            glDrawElements(GL_QUADS, n * 24, GL_UNSIGNED_INT, indices.data());
        }
        glDisableClientState(GL_VERTEX_ARRAY);

        rawEdgePass(0.0f, 1.5f, 0.1f);
        glFinish();
    }
    resetSceneState(nullptr);
}
BENCHMARK(floorFrame)->Name("boxfield/floor_gl")->Unit(benchmark::kMillisecond);

void fixedPasses(benchmark::State& state)
{
    openBenchContext();
    for (auto _ : state) {
        currentTarget = &glowChain->levels[0];
        directorFixedPasses();
        glFinish();
    }
}
BENCHMARK(fixedPasses)->Name("director/fixed_passes_gl")->Unit(benchmark::kMillisecond);

} // namespace

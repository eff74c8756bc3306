// Cost of one edge pass at 1280 x 720 on the software rasterizer (copy, clear and the
// edge draw, finished), and of making the two programs (translation, GL compile, and the
// first link of the pair that the first edge pass pays).
#include "engine/base/gl.h"
#include "engine/graphics/render/edge.h"
#include "engine/graphics/render/flags.h"
#include "engine/graphics/render/frame.h"
#include "engine/graphics/render/shaders.h"
#include "engine/graphics/render/viewport.h"
#include "engine/graphics/texture/texture.h"
#include "platform/shader/shader_translate.h"
#include "tests/gl_fixture.h"

#include <benchmark/benchmark.h>

namespace
{

HeadlessContext* open720()
{
    GLFixtureConfig config;
    config.width = 1280;
    config.height = 720;
    config.aspectScale = 1.0f;
    return openTestContext(config);
}

void BM_EdgePass1280x720(benchmark::State& state)
{
    HeadlessContext* context = open720();
    plixInitShaders();
    loadEdgePrograms();
    Texture* target = createScreenTexture();
    resetFrameState(&clearOnly);
    edgePass(target, target, 0, 1, 0.15f); // first run links the pair
    glFinish();
    for (auto _ : state) {
        edgePass(target, target, 0, 1, 0.15f);
        glFinish();
    }
    shaderContextDestroy(cgContext);
    cgContext = nullptr;
    headlessContextDestroy(context);
}
BENCHMARK(BM_EdgePass1280x720)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TranslateBothPrograms(benchmark::State& state)
{
    ShaderTranslation out;
    for (auto _ : state) {
        shaderTranslate(vertexProgramSource, ShaderStage::Vertex, &out);
        shaderTranslate(edgeProgramSource, ShaderStage::Fragment, &out);
        benchmark::DoNotOptimize(out.glsl.data());
    }
}
BENCHMARK(BM_TranslateBothPrograms)->Unit(benchmark::kMicrosecond);

// plixLoadVS + plixLoadPS, then the first draw with both bound (GL compile, link, and
// the rasterizer's own code generation for the new pair).
void BM_CreateLoadAndLinkPrograms(benchmark::State& state)
{
    HeadlessContext* context = open720();
    plixInitShaders();
    Texture* target = createScreenTexture();
    for (auto _ : state) {
        ShaderContext* fresh = shaderContextCreate();
        cgContext = fresh;
        loadEdgePrograms();
        bindEdgePrograms(target, 0, 1, 0);
        drawScreenQuad();
        unbindEdgePrograms();
        glFinish();
        shaderContextDestroy(fresh);
    }
    cgContext = nullptr;
    headlessContextDestroy(context);
}
BENCHMARK(BM_CreateLoadAndLinkPrograms)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

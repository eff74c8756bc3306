// CPU cost of the box batches: building the scratch vertex arrays and submitting one
// indexed draw. Rasterization is discarded so llvmpipe's fill rate does not hide it;
// the "finish" variants wait for the driver's vertex work as well.
#include "engine/graphics/geometry/boxes.h"

#include "engine/base/gl.h"
#include "engine/base/mathx.h"
#include "tests/gl_fixture.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

HeadlessContext* sharedContext()
{
    // The function-local static opens the context on the first call only, so every benchmark run
    // in the process shares it.
    static HeadlessContext* context = openTestContext({});
    return context;
}

std::vector<float> randomFloats(int count, float scale, float offset)
{
    // The count is in triples: 5000 boxes give 15000 floats, each x, y and z drawn independently
    // from the global generator.
    std::vector<float> out(size_t(count) * 3);
    for (float& v : out)
        v = randomFloat() * scale + offset;
    return out;
}

void prepare()
{
    // The context has to exist before the GL calls below can take effect.
    sharedContext();
    glEnable(GL_RASTERIZER_DISCARD);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, 16.0 / 9.0, 0.1, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void drawBoxesBench(benchmark::State& state)
{
    prepare();
    const int count = 5000;
    // Reseeding gives the submit-only and finish runs identical boxes; centres are drawn before
    // halves, so swapping those two lines changes the data.
    randomState = 1;
    const std::vector<float> centres = randomFloats(count, 20.0f, -10.0f);
    const std::vector<float> halves = randomFloats(count, 0.5f, 0.05f);
    const bool finish = state.range(0) != 0;
    for (auto _ : state) {
        drawBoxes(centres.data(), halves.data(), count);
        // glFinish blocks until the queued draw completes, so its wait counts towards the
        // iteration's time.
        if (finish)
            glFinish();
    }
    // Items are boxes, so the reported rate is boxes per second, not batches.
    state.SetItemsProcessed(state.iterations() * count);
}

void drawOrientedBoxesBench(benchmark::State& state)
{
    prepare();
    const int count = 3000;
    randomState = 2;
    // Three arrays continue one random sequence, so their order fixes the geometry measured.
    const std::vector<float> bases = randomFloats(count, 20.0f, -10.0f);
    const std::vector<float> directions = randomFloats(count, 2.0f, -1.0f);
    const std::vector<float> sizes = randomFloats(count, 0.3f, 0.05f);
    const bool finish = state.range(0) != 0;
    for (auto _ : state) {
        drawOrientedBoxes(bases.data(), directions.data(), count, sizes.data(), 0x540);
        if (finish)
            glFinish();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(drawBoxesBench)->ArgName("finish")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(drawOrientedBoxesBench)->ArgName("finish")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

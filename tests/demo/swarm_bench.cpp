// Scene four's cost at 1280 x 720 on the software rasterizer: the CPU generation (camera,
// 3000 boxes, 3000 streamers) alone, the whole scene, and the same GL work issued as plain
// calls (the floor). The Director's fixed passes are measured in boxfield_benchmark.
#include "demo/director.h"
#include "demo/scene_tables.h"
#include "demo/scenes.h"
#include "demo/swarm.h"
#include "engine/base/mathx.h"
#include "engine/graphics/geometry/boxes.h"
#include "tests/demo/scene_bench.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

// Local time; the scene starts at demo time 28, which is why the whole frame below is drawn at 32.
constexpr float kBenchTime = 4.0f;

void generation(benchmark::State& state)
{
    // Static, which keeps these large arrays off the stack.
    static float points[3 * kSwarmCount], sizes[3 * kSwarmCount], streamers[3 * kSwarmCount];
    // Has to come before buildStreamers, which depends on the table.
    fillSceneTables(); // the streamers' table, as loading draws it
    float t = kBenchTime;
    for (auto _ : state) {
        buildStreamers(t, streamers);
        const Camera camera = swarmCamera(t);
        buildSwarmBoxes(t, points, sizes);
        benchmark::DoNotOptimize(camera);
        benchmark::DoNotOptimize(points);
        // Each pass gets a slightly later time, so the loop does not repeat one identical
        // computation.
        t += 1e-4f;
    }
    // One item is a box together with its streamer.
    state.SetItemsProcessed(state.iterations() * kSwarmCount);
}
BENCHMARK(generation)->Name("swarm/generation_cpu");

void scene(benchmark::State& state)
{
    openBenchContext();
    for (auto _ : state) {
        drawScene(kBoxSwarm, kBenchTime, kBenchTime + 28.0f, nullptr, 0, &glowChain->levels[0]);
        // Waits for the pixels, so that the iteration covers the drawing as well as the issuing of
        // commands.
        glFinish();
    }
}
BENCHMARK(scene)->Name("swarm/scene_gl")->Unit(benchmark::kMillisecond);

// The whole frame through the Director at the same local time: the scene and the fixed passes.
void wholeFrame(benchmark::State& state)
{
    openBenchContext();
    const float bands[4] = {0, 0, 0, 0};
    for (auto _ : state) {
        drawDemoFrame(32.0f, bands);
        glFinish();
    }
}
BENCHMARK(wholeFrame)->Name("swarm/director_frame_gl")->Unit(benchmark::kMillisecond);

struct V3 {
    float x, y, z;
};
V3 operator+(V3 a, V3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator*(float s, V3 a)
{
    return {s * a.x, s * a.y, s * a.z};
}

// The same frame as plain GL: clear, the white quad, the camera, fog, the 3000 boxes from
// a vertex array built beforehand in 24 indexed draws, the 3000 streamer quads in batches
// of 1024, and the edge pass.
void floorFrame(benchmark::State& state)
{
    openBenchContext();
    static float points[3 * kSwarmCount], sizes[3 * kSwarmCount], streamers[3 * kSwarmCount];
    buildStreamers(kBenchTime, streamers);
    const Camera camera = swarmCamera(kBenchTime);
    buildSwarmBoxes(kBenchTime, points, sizes);

    std::vector<float> boxVertices;
    for (int k = 0; k < kSwarmCount; ++k) {
        const V3 p{points[3 * k], points[3 * k + 1], points[3 * k + 2]};
        float sideArray[3], upArray[3];
        // Gives the two directions across the box; its third axis is the direction of p itself.
        orientedBoxFrame(points + 3 * k, sideArray, upArray);
        const V3 side{sideArray[0], sideArray[1], sideArray[2]}, up{upArray[0], upArray[1], upArray[2]};
        const float s0 = sizes[3 * k], s1 = sizes[3 * k + 1], s2 = sizes[3 * k + 2];
        const V3 b00 = p + (-s0) * side + (-s2) * up, b01 = p + s0 * side + (-s2) * up;
        const V3 b11 = p + s0 * side + s2 * up, b10 = p + (-s0) * side + s2 * up;
        // The box extends outwards from p, away from the origin, by 2 * s1 times the length of p.
        // With p = (0, 0, 2) and s1 = 0.5 it reaches from z = 2 to z = 4.
        const V3 l = (2.0f * s1) * p;
        const V3 t00 = b00 + l, t01 = b01 + l, t11 = b11 + l, t10 = b10 + l;
        // Six faces of four corners, 24 vertices or 72 floats a box. The faces all wind the same
        // way round, as the back-face culling below requires; a reversed one would vanish or show
        // its inside.
        for (const V3& v : {b00, b01, b11, b10, t10, t11, t01, t00, b00, t00, t01, b01,
                            b01, t01, t11, b11, b11, t11, t10, b10, b10, t10, t00, b00})
            boxVertices.insert(boxVertices.end(), {v.x, v.y, v.z});
    }
    // Enough for the larger batch: 1024 streamers use 4096 indices, 128 boxes only 128 * 24 =
    // 3072.
    std::vector<uint32_t> indices(1024 * 4);
    for (uint32_t i = 0; i < indices.size(); ++i)
        indices[i] = i;

    // The engine's own camera call loads the matrices once and they are read back, so the floor
    // can load the same view in each frame without going through the engine.
    resetSceneState(nullptr);
    currentTarget = sceneTarget;
    applyCamera(camera);
    float projection[16], view[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    currentTarget = nullptr;

    const V3 right = {view[0], view[4], view[8]}, up = {view[1], view[5], view[9]};
    std::vector<float> quadVertices, quadColours, quadCoords;
    // Half the diagonal turned by -45 degrees: m is about -0.354 and o about 0.354. The corners
    // then run top left, top right, bottom right, bottom left, with sides of about 0.707.
    const float m = 0.5f * std::sin(-0.785398f), o = 0.5f * std::cos(-0.785398f);
    for (int j = 0; j < kSwarmCount; ++j) {
        const V3 p{streamers[3 * j], streamers[3 * j + 1], streamers[3 * j + 2]};
        for (const V3& v : {p + m * right + o * up, p + o * right + (-m) * up, p + (-m) * right + (-o) * up,
                            p + (-o) * right + m * up})
            quadVertices.insert(quadVertices.end(), {v.x, v.y, v.z});
        quadColours.insert(quadColours.end(), 16, 1.0f);
        quadCoords.insert(quadCoords.end(), {0, 0, 1, 0, 1, 1, 0, 1});
    }
    const float black[4] = {0, 0, 0, 1};

    for (auto _ : state) {
        glViewport(0, 0, 1280, 720);
        // Depth writes must be on before the clear, because glClear leaves the depth buffer alone
        // while they are off.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // With the depth test off the quad writes no depth either, so the boxes behind it are not
        // hidden.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
        // Set in every frame: drawing with a colour array leaves the current colour undefined, and
        // the boxes take theirs from here.
        glColor4f(1, 1, 1, 1);
        glBegin(GL_QUADS);
        glVertex2f(-1, -1), glVertex2f(1, -1), glVertex2f(1, 1), glVertex2f(-1, 1);
        glEnd();

        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(projection);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(view);
        glEnable(GL_FOG);
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogfv(GL_FOG_COLOR, black);
        glFogf(GL_FOG_START, 0.0f);
        // A white box at distance 32 keeps (128 - 32) / 128 = 0.75 of its brightness; from 128 on
        // it is black.
        glFogf(GL_FOG_END, 128.0f);

        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glEnableClientState(GL_VERTEX_ARRAY);
        for (int first = 0; first < kSwarmCount; first += 128) {
            // 3000 boxes make 23 full draws, 2944 boxes, and a last one of 56.
            const int n = first + 128 <= kSwarmCount ? 128 : kSwarmCount - first;
            glVertexPointer(3, GL_FLOAT, 0, boxVertices.data() + first * 72);
            glDrawElements(GL_QUADS, n * 24, GL_UNSIGNED_INT, indices.data());
        }

        // The streamers' corners run clockwise on screen, which the default winding counts as back
        // faces, so culling would remove them.
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        // Multiplies the picture by one minus the streamer's colour: a texel of 0.25 leaves 75
        // percent of what was there, a white one leaves black. The factors multiply in any order,
        // so no sorting is needed, and black fog makes a distant streamer darken less.
        glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, palleroTexture->name);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        for (int first = 0; first < kSwarmCount; first += 1024) {
            // 3000 streamers go out as 1024, 1024 and 952.
            const int n = first + 1024 <= kSwarmCount ? 1024 : kSwarmCount - first;
            glVertexPointer(3, GL_FLOAT, 0, quadVertices.data() + first * 12);
            glColorPointer(4, GL_FLOAT, 0, quadColours.data() + first * 16);
            glTexCoordPointer(2, GL_FLOAT, 0, quadCoords.data() + first * 8);
            glDrawElements(GL_QUADS, n * 4, GL_UNSIGNED_INT, indices.data());
        }
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDepthMask(GL_TRUE);

        rawEdgePass(0.0f, 0.5f, 0.0f);
        glFinish();
    }
    // The loop changed GL state by direct calls, so the scene state is reset before another
    // benchmark draws.
    resetSceneState(nullptr);
}
BENCHMARK(floorFrame)->Name("swarm/floor_gl")->Unit(benchmark::kMillisecond);

} // namespace

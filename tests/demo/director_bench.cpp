// What a frame of the opening costs at 1280 x 720 on the software rasterizer, each beside
// a floor: the reference ways' GL work issued directly, without the engine, in the same
// run (the engine's default ways do less than that work, so they come out below it).
// Every iteration ends in glFinish, so the time is the rasterizer's as well as ours.
//   Fixed passes: clear, teal lift, grain, the ten-level glow, one picture.
//   Scene one: the cone mosaic with its background, eyelid and edge pass, at zoom 1 and 41.
//   The layout of scene one without GL, beside the bare random draws and table sines.
//   The fast ways through the fixed passes and scene one beside their reference ways
//   (the glow's blended passes, every cone drawn whole), and the cones' reach alone: the
//   ratio is the fast way's time over the reference's in the same run.
#include "tests/demo/demo_fixture.h"
#include "tests/demo/paired_timing.h"

#include "demo/assets.h"
#include "demo/director.h"
#include "demo/iris_reach.h"
#include "demo/scene_iris.h"
#include "demo/scenes.h"
#include "engine/app/music/music.h"
#include "engine/base/gl.h"
#include "engine/base/globals.h"
#include "engine/base/mathx.h"
#include "engine/graphics/render/flags.h"
#include "engine/graphics/render/frame.h"
#include "engine/graphics/render/gl_state.h"
#include "engine/graphics/render/glow_programs.h"
#include "engine/graphics/texture/texture.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace
{

void openOnce()
{
    static HeadlessContext* context = openDemoContext(screenConfig(1280, 720, 1.0f));
    if (!context)
        std::abort();
}

// ---- The raw GL floor ------------------------------------------------------------------

PFNGLCREATESHADERPROC createShader;
PFNGLSHADERSOURCEPROC shaderSource;
PFNGLCOMPILESHADERPROC compileShader;
PFNGLCREATEPROGRAMPROC createProgram;
PFNGLATTACHSHADERPROC attachShader;
PFNGLLINKPROGRAMPROC linkProgram;
PFNGLUSEPROGRAMPROC useProgram;
PFNGLGETUNIFORMLOCATIONPROC uniformLocation;
PFNGLUNIFORM1FPROC uniform1f;
PFNGLUNIFORM1IPROC uniform1i;

// The edge detector of the scenes written straight in GLSL.
const char* kEdgeVertex = R"(#version 120
varying vec2 texcoord;
void main() {
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    texcoord = (gl_TextureMatrix[0] * gl_MultiTexCoord0).xy;
})";
const char* kEdgeFragment = R"(#version 120
varying vec2 texcoord;
uniform sampler2D colortex;
uniform float radiusx, radiusy, scale, bias, cthru;
void main() {
    vec4 a = texture2D(colortex, vec2(clamp(texcoord.x - radiusx, radiusx, 1.0), texcoord.y));
    vec4 b = texture2D(colortex, vec2(texcoord.x, clamp(texcoord.y - radiusy, radiusy, 1.0)));
    vec4 c = texture2D(colortex, vec2(clamp(texcoord.x - radiusx, radiusx, 1.0), clamp(texcoord.y - radiusy, radiusy, 1.0)));
    vec4 d = texture2D(colortex, texcoord);
    float dif = dot(abs(d.rgb - a.rgb), vec3(1.0)) + dot(abs(d.rgb - b.rgb), vec3(1.0))
              + dot(abs(d.rgb - c.rgb), vec3(1.0)) * 0.5;
    float bw = (d.r + d.b + d.g) * 0.333;
    dif = mix((dif + bias) * scale, bw, cthru);
    gl_FragColor = vec4(dif, dif, dif, 1.0);
})";

GLuint edgeFloorProgram = 0;
GLuint fanFloorList = 0;

template <typename F> void fetch(F& f, const char* name)
{
    f = reinterpret_cast<F>(plixGetProcAddress(name));
    if (!f)
        std::abort();
}

void buildFloorResources()
{
    if (edgeFloorProgram)
        return;
    fetch(createShader, "glCreateShader");
    fetch(shaderSource, "glShaderSource");
    fetch(compileShader, "glCompileShader");
    fetch(createProgram, "glCreateProgram");
    fetch(attachShader, "glAttachShader");
    fetch(linkProgram, "glLinkProgram");
    fetch(useProgram, "glUseProgram");
    fetch(uniformLocation, "glGetUniformLocation");
    fetch(uniform1f, "glUniform1f");
    fetch(uniform1i, "glUniform1i");
    GLuint vs = createShader(GL_VERTEX_SHADER), fs = createShader(GL_FRAGMENT_SHADER);
    shaderSource(vs, 1, &kEdgeVertex, nullptr);
    shaderSource(fs, 1, &kEdgeFragment, nullptr);
    compileShader(vs);
    compileShader(fs);
    edgeFloorProgram = createProgram();
    attachShader(edgeFloorProgram, vs);
    attachShader(edgeFloorProgram, fs);
    linkProgram(edgeFloorProgram);

    // The cone: apex at z = 0, 17 rim points of radius 0.25 at z = 1.
    fanFloorList = glGenLists(1);
    glNewList(fanFloorList, GL_COMPILE);
    glBegin(GL_TRIANGLE_FAN);
    glVertex3f(0, 0, 0);
    for (int k = 0; k < 17; ++k) {
        const double a = k * 0.0625 * 2 * PI_APPROX;
        glVertex3f(float(0.25 * std::sin(a)), float(0.25 * std::cos(a)), 1.0f);
    }
    glEnd();
    glEndList();
}

void quad()
{
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
}

int usedWidth(const Texture& t)
{
    return static_cast<int>(t.width * static_cast<double>(t.scaleS));
}
int usedHeight(const Texture& t)
{
    return static_cast<int>(t.height * static_cast<double>(t.scaleT));
}

void bindScaled(const Texture& t)
{
    glBindTexture(GL_TEXTURE_2D, t.name);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScalef(t.scaleS, t.scaleT, 1.0f);
    glMatrixMode(GL_MODELVIEW);
}

void copyInto(const Texture& t)
{
    glBindTexture(GL_TEXTURE_2D, t.name);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, usedWidth(t), usedHeight(t));
}

void orthoView(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, 1, -1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Teal lift, grain, the glow built and composed, and one alpha-blended picture.
void fixedPassesFloor()
{
    const TextureChain& chain = *glowChain;
    const Texture& level0 = chain.levels[0];
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    orthoView(usedWidth(level0), usedHeight(level0));

    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor4f(0.0f, 0.1f, 0.1f, 1.0f);
    quad();

    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    bindScaled(*grainTexture);
    glColor4f(1, 1, 1, 0.25f);
    quad();
    glDisable(GL_ALPHA_TEST);

    copyInto(level0);
    for (int i = 0; i + 1 < chain.count; ++i) {
        const Texture& to = chain.levels[i + 1];
        glViewport(0, 0, usedWidth(to), usedHeight(to));
        glClear(GL_COLOR_BUFFER_BIT);
        bindScaled(chain.levels[i]);
        glColor4f(1.0f / 9, 1.0f / 9, 1.0f / 9, 1.0f / 9);
        for (int j = 0; j < 9; ++j) {
            if (j == 0)
                glDisable(GL_BLEND);
            else
                glEnable(GL_BLEND), glBlendFunc(GL_ONE, GL_ONE);
            quad();
        }
        copyInto(to);
        if (i == 0) {
            bindScaled(to);
            glColor4f(1, 1, 1, 1);
            glEnable(GL_BLEND);
            glBlendFunc(GL_ZERO, GL_SRC_COLOR);
            quad();
            copyInto(to);
        }
    }

    glViewport(0, 0, screenWidth, screenHeight);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
    for (int i = 0; i < chain.count; ++i) {
        if (i == 1)
            continue;
        bindScaled(chain.levels[i]);
        if (i == 0)
            glDisable(GL_BLEND);
        else
            glEnable(GL_BLEND), glBlendFunc(GL_ONE, GL_ONE);
        quad();
    }

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    bindScaled(*logoTexture);
    quad();
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    // The floor set the GL's switches behind the state helper's back.
    forgetGLState();
}

// 2000 depth-tested cones from one display list, zoomed by m and turned, each in a colour
// of its own (a colour that changes between calls is state the GL must take in), over a
// grey background.
void conesFloor(const float* points, float m, float turn)
{
    static float colours[2000][3];
    static bool coloured = false;
    if (!coloured) {
        uint32_t state = 99;
        for (auto& c : colours)
            for (float& x : c)
                x = 0.1f + 0.9f * static_cast<float>((state = state * 69069u + 1u) >> 8) / 16777216.0f;
        coloured = true;
    }
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    orthoView(usedWidth(*sceneTarget), usedHeight(*sceneTarget));
    glDisable(GL_DEPTH_TEST);
    glColor4f(0.1f, 0.1f, 0.1f, 1.0f);
    quad();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glScalef(1.0f, 1.7777778f, 1.0f);
    glScalef(m, m, 1.0f);
    glRotatef(turn, 0.0f, 0.0f, 1.0f);
    for (int i = 0; i < 2000; ++i) {
        glPushMatrix();
        glTranslatef(points[3 * i], points[3 * i + 1], 0.0f);
        glColor4f(colours[i][0], colours[i][1], colours[i][2], 1.0f);
        glCallList(fanFloorList);
        glPopMatrix();
    }
    forgetGLState();
}

// The eyelid's two strips and side quads, then the frame copied and redrawn as outline.
void maskAndEdgeFloor()
{
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glLoadIdentity();
    glColor4f(0, 0, 0, 1);
    for (float side : {1.0f, -1.0f}) {
        glBegin(GL_TRIANGLE_STRIP);
        for (int k = 0; k <= 64; ++k) {
            const float s = k * 0.015625f;
            const float p = float(std::pow(std::cos(2 * PI_APPROX * s + PI_APPROX) * 0.5 + 0.5, 0.65));
            glVertex2f(2 * s - 1, side * p);
            glVertex2f(2 * s - 1, side * 3);
        }
        glEnd();
    }
    glBegin(GL_QUADS);
    for (float side : {1.0f, -1.0f}) {
        glVertex2f(side * 2, -3);
        glVertex2f(side, -3);
        glVertex2f(side, 3);
        glVertex2f(side * 2, 3);
    }
    glEnd();

    copyInto(*sceneTarget);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    bindScaled(*sceneTarget);
    useProgram(edgeFloorProgram);
    uniform1i(uniformLocation(edgeFloorProgram, "colortex"), 0);
    uniform1f(uniformLocation(edgeFloorProgram, "radiusx"), sceneTarget->scaleS / sceneTarget->width);
    uniform1f(uniformLocation(edgeFloorProgram, "radiusy"), sceneTarget->scaleT / sceneTarget->height);
    uniform1f(uniformLocation(edgeFloorProgram, "bias"), 0.0f);
    uniform1f(uniformLocation(edgeFloorProgram, "scale"), 1.0f);
    uniform1f(uniformLocation(edgeFloorProgram, "cthru"), 0.15f);
    quad();
    useProgram(0);
    glDisable(GL_TEXTURE_2D);
    forgetGLState();
}

// ---- The benchmarks --------------------------------------------------------------------

const float kBands[4] = {5.0f, 2.0f, 1.0f, 0.5f};

void setBands()
{
    for (int i = 0; i < 4; ++i)
        bandEnergy[i] = kBands[i];
}

double finishedMs(void (*work)(float), float t)
{
    const auto start = std::chrono::steady_clock::now();
    work(t);
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Ours and the floor alternately, one of each per iteration, so that the load of the
// shared machine falls on both alike; the iteration time is ours, the counters give both
// and their ratio.
void compare(benchmark::State& state, void (*ours)(float), void (*floor)(float), float t)
{
    openOnce();
    buildFloorResources();
    setBands();
    ours(t), floor(t), glFinish(); // the driver's code for the states
    const PairedTotals total = timeAlternately(
        state, [&] { return finishedMs(ours, t); }, [&] { return finishedMs(floor, t); });
    const double oursTotal = total.first, floorTotal = total.second;
    state.counters["ours_ms"] = oursTotal / state.iterations();
    state.counters["floor_ms"] = floorTotal / state.iterations();
    state.counters["ratio"] = oursTotal / floorTotal;
}

const int kIrisEdges[2] = {0, 1};
std::vector<float> floorPoints;

void layoutForFloor(float t)
{
    const float* p = irisLayout(0, t, kBands[0], kBands[2]);
    floorPoints.assign(p, p + 6000);
}

// The Director's passes over an empty picture (the frame cleared first), with the logo.
void fixedPasses(float t)
{
    resetSceneState(&clearOnly);
    finishDemoFrame(t);
}
void fixedPassesRaw(float)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    fixedPassesFloor();
}
void BM_FixedPasses(benchmark::State& state)
{
    compare(state, fixedPasses, fixedPassesRaw, 2.5f);
}
BENCHMARK(BM_FixedPasses)->Unit(benchmark::kMillisecond)->UseManualTime();

// Scene one alone with its edge pass; the argument is ten times the local time
// (0: zoom 41, eye shut; 25: zoom 1.8, eye two-thirds open; 45: zoom 1, eye wide open;
// 65: the eye narrowing). Whole blocks are blinks, so none is chosen.
void iris(float t)
{
    drawScene(kIris, t, t, kIrisEdges, 0, &glowChain->levels[0]);
}
void irisRaw(float t)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    conesFloor(floorPoints.data(), irisZoom(t), 30.0f * t);
    maskAndEdgeFloor();
}
void BM_IrisScene(benchmark::State& state)
{
    const float t = state.range(0) / 10.0f;
    layoutForFloor(t);
    compare(state, iris, irisRaw, t);
}
BENCHMARK(BM_IrisScene)->Arg(0)->Arg(25)->Arg(45)->Arg(65)->Unit(benchmark::kMillisecond)->UseManualTime();

// A whole frame of the opening through the Director: scene one and the fixed passes.
void frame(float t)
{
    drawDemoFrame(t, kBands);
}
void frameRaw(float t)
{
    irisRaw(t);
    fixedPassesFloor();
}
void BM_DemoFrame(benchmark::State& state)
{
    const float t = state.range(0) / 10.0f;
    layoutForFloor(t);
    compare(state, frame, frameRaw, t);
}
BENCHMARK(BM_DemoFrame)->Arg(0)->Arg(25)->Arg(45)->Arg(65)->Unit(benchmark::kMillisecond)->UseManualTime();

// The cones alone, raw, at zoom 1 and 41 over the scattered disc of block 0: how the
// floor grows with the fill.
void BM_ConesFloor(benchmark::State& state)
{
    openOnce();
    buildFloorResources();
    layoutForFloor(0.0f);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        conesFloor(floorPoints.data(), static_cast<float>(state.range(0)), 0.0f);
        glFinish();
    }
}
BENCHMARK(BM_ConesFloor)->Arg(1)->Arg(41)->Unit(benchmark::kMillisecond)->UseRealTime();

// The layout of variant A without GL: 16,000 draws, 12,000 table sines, the ring pull.
void BM_IrisLayout(benchmark::State& state)
{
    float t = 3.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(irisLayout(0, t, kBands[0], kBands[2]));
        t += 0.001f;
    }
}
BENCHMARK(BM_IrisLayout)->Unit(benchmark::kMicrosecond);

// Its floor: the same number of bare random draws and table sines, summed.
void BM_IrisLayoutFloor(benchmark::State& state)
{
    float t = 3.0f;
    for (auto _ : state) {
        randomState = 0x10C37232;
        float sum = 0;
        for (int i = 0; i < 16000; ++i)
            sum += randomFloat();
        for (int i = 0; i < 12000; ++i)
            sum += tableSin(static_cast<float>(i) * 1e-3f + t);
        benchmark::DoNotOptimize(sum);
        t += 0.001f;
    }
}
BENCHMARK(BM_IrisLayoutFloor)->Unit(benchmark::kMicrosecond);

// ---- Fast ways against the reference ways ----------------------------------------------

// The fast way and the reference way alternately, one of each per iteration; the
// iteration time is the fast way's, the counters give both and their ratio.
// With cut, the iris's cones are cut to their reach on the fast way and drawn whole on
// the reference way; otherwise they are cut on both.
void againstReference(benchmark::State& state, void (*work)(float), float t, GlowPath fast, bool cut = false)
{
    openOnce();
    setBands();
    auto fastWay = [&] { glowPath = fast, irisCutsCones = true; };
    auto referenceWay = [&] { glowPath = GlowPath::Reference, irisCutsCones = !cut; };
    fastWay(), work(t), referenceWay(), work(t), glFinish();
    auto fastMs = [&] {
        fastWay();
        return finishedMs(work, t);
    };
    auto referenceMs = [&] {
        referenceWay();
        return finishedMs(work, t);
    };
    const PairedTotals total = timeAlternately(state, fastMs, referenceMs);
    const double fastTotal = total.first, referenceTotal = total.second;
    glowPath = GlowPath::Programs, irisCutsCones = true;
    state.counters["fast_ms"] = fastTotal / state.iterations();
    state.counters["reference_ms"] = referenceTotal / state.iterations();
    state.counters["ratio"] = fastTotal / referenceTotal;
}

// The fixed passes at block 24 (no pictures there), the glow's blur, squaring and
// composition each in one program pass per level.
void BM_FixedPassesFast(benchmark::State& state)
{
    againstReference(state, fixedPasses, 24.0f, GlowPath::Programs);
}
BENCHMARK(BM_FixedPassesFast)->Unit(benchmark::kMillisecond)->UseManualTime();

// Scene one alone, its cones cut to their reach against drawn whole (the cones under the
// lid are left out either way); the argument is ten times the block.
void BM_IrisSceneFast(benchmark::State& state)
{
    const float t = state.range(0) / 10.0f;
    openOnce();
    setBands();
    irisCutsCones = true, iris(t), irisCutsCones = false, iris(t), glFinish();
    auto cutMs = [&] {
        irisCutsCones = true;
        return finishedMs(iris, t);
    };
    auto wholeMs = [&] {
        irisCutsCones = false;
        return finishedMs(iris, t);
    };
    const PairedTotals total = timeAlternately(state, cutMs, wholeMs);
    const double fastTotal = total.first, referenceTotal = total.second;
    irisCutsCones = true;
    state.counters["fast_ms"] = fastTotal / state.iterations();
    state.counters["reference_ms"] = referenceTotal / state.iterations();
    state.counters["ratio"] = fastTotal / referenceTotal;
}
BENCHMARK(BM_IrisSceneFast)->Arg(15)->Arg(55)->Arg(75)->Arg(95)->Unit(benchmark::kMillisecond)->UseManualTime();

// The cut's own cost: the reach of the 2000 cells from the layout, without GL.
// Counters: the mean box in pixels of the 1280 x 720 picture, and the whole cone's.
void BM_IrisReach(benchmark::State& state)
{
    const float t = state.range(0) / 10.0f;
    const float* p = irisLayout(0, t, kBands[0], kBands[2]);
    const double zoom = irisZoom(t);
    static ReachBox boxes[2000];
    for (auto _ : state) {
        irisReach(p, 2000, 0.25, 30.0 * t * PI_APPROX / 180.0, zoom, 1.7777778, boxes);
        benchmark::DoNotOptimize(boxes);
    }
    double area = 0;
    for (const ReachBox& b : boxes) {
        const double w = std::min(1.0, b.x1) - std::max(-1.0, b.x0), h = std::min(1.0, b.y1) - std::max(-1.0, b.y0);
        area += std::max(0.0, w) * std::max(0.0, h) * 640 * 360;
    }
    state.counters["box_px"] = area / 2000;
    state.counters["cone_px"] = 3.14159 * (0.25 * zoom * 640) * (0.25 * zoom * 1.7777778 * 360);
}
BENCHMARK(BM_IrisReach)->Arg(15)->Arg(55)->Unit(benchmark::kMillisecond);

// A whole frame of the opening through the Director, every fast way against every
// reference way.
void BM_DemoFrameFast(benchmark::State& state)
{
    againstReference(state, frame, state.range(0) / 10.0f, GlowPath::Programs, true);
}
BENCHMARK(BM_DemoFrameFast)->Arg(15)->Arg(55)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

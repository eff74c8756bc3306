// The sparkle scenes at 1280 x 720 on the software rasterizer, in one run: each scene's
// frame, the CPU time of its per-frame generation alone, the Director's fixed finishing
// passes alone, and a floor per scene that issues the same GL work straight to the GL
// (same clears, display lists, quads, texture, blends, copy and edge program) with the
// vertex arrays built beforehand. The scene's frame minus its generation, divided by the
// floor, is what the engine's path costs over plain GL. Run with LP_NUM_THREADS=0 to keep
// the rasterizer on the calling thread, which makes the times one core's work.
#include "tests/demo/demo_fixture.h"
#include "tests/demo/sphere_tree_support.h"

#include "demo/assets.h"
#include "demo/director.h"
#include "demo/orbit.h"
#include "demo/scenes.h"
#include "demo/sphere_shell.h"
#include "demo/tree_points.h"
#include "engine/base/globals.h"
#include "engine/graphics/geometry/mesh.h"
#include "engine/graphics/render/edge.h"
#include "engine/graphics/render/overlays.h"
#include "platform/window/context.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

namespace
{

constexpr float kSphereTime = 4.0f; // shell complete, globe showing, outline on
constexpr float kTreeTime = 2.0f;   // every sparkle out in the fractal, outline on
// openContext copies these into bandEnergy, while the generators and the floors take kBands[0] and
// kBands[1] directly, so the scenes and their floors must keep drawing from this one array to do
// equal work.
constexpr float kBands[4] = {1.0f, 0.7f, 0.5f, 0.2f};

// The context is made on the first call and kept for the whole process. Each benchmark that draws
// must call this before it touches the GL or builds a floor.
void openContext()
{
    static HeadlessContext* context = nullptr;
    if (!context)
        context = openDemoContext(screenConfig(1280, 720, 1.0f));
    // Written on every call, so a benchmark starts from the same bands whichever ones ran before
    // it.
    std::copy(kBands, kBands + 4, bandEnergy);
}

// ---------------------------------------------------------------------------------------
// The floor: plain GL, programs linked here from the same translated texts.

struct RawGL {
    PFNGLCREATESHADERPROC createShader;
    PFNGLSHADERSOURCEPROC shaderSource;
    PFNGLCOMPILESHADERPROC compileShader;
    PFNGLCREATEPROGRAMPROC createProgram;
    PFNGLATTACHSHADERPROC attachShader;
    PFNGLLINKPROGRAMPROC linkProgram;
    PFNGLUSEPROGRAMPROC useProgram;
    PFNGLGETUNIFORMLOCATIONPROC uniformLocation;
    PFNGLUNIFORM1IPROC uniform1i;
    PFNGLUNIFORM1FPROC uniform1f;
    PFNGLUNIFORMMATRIX2FVPROC uniformMatrix2fv;
    PFNGLUNIFORMMATRIX4FVPROC uniformMatrix4fv;
    // Zero until rawGL has linked the program; rawGL takes a non-zero value as the sign that the
    // entry points are loaded too.
    GLuint program = 0;
};

// A missing entry point stops the run here, rather than later in a call through a null pointer.
template <typename F> void fetch(F& f, const char* name)
{
    f = reinterpret_cast<F>(contextGetProcAddress(name));
    if (!f)
        std::abort();
}

// Loads the entry points and links the program on the first call, then returns the same object. A
// context must be current by then, since both the lookup and the program depend on it.
RawGL& rawGL()
{
    static RawGL gl{};
    if (gl.program)
        return gl;
    fetch(gl.createShader, "glCreateShader");
    fetch(gl.shaderSource, "glShaderSource");
    fetch(gl.compileShader, "glCompileShader");
    fetch(gl.createProgram, "glCreateProgram");
    fetch(gl.attachShader, "glAttachShader");
    fetch(gl.linkProgram, "glLinkProgram");
    fetch(gl.useProgram, "glUseProgram");
    fetch(gl.uniformLocation, "glGetUniformLocation");
    fetch(gl.uniform1i, "glUniform1i");
    fetch(gl.uniform1f, "glUniform1f");
    fetch(gl.uniformMatrix2fv, "glUniformMatrix2fv");
    fetch(gl.uniformMatrix4fv, "glUniformMatrix4fv");
    gl.program = gl.createProgram();
    // The null length passed to glShaderSource makes the GL read each text up to its terminating
    // zero.
    for (auto [type, text] : {std::pair{GL_VERTEX_SHADER, shaderProgramGlsl(vertexProgram)},
                              std::pair{GL_FRAGMENT_SHADER, shaderProgramGlsl(edgeProgram)}}) {
        const GLuint shader = gl.createShader(type);
        gl.shaderSource(shader, 1, &text, nullptr);
        gl.compileShader(shader);
        gl.attachShader(gl.program, shader);
    }
    gl.linkProgram(gl.program);
    return gl;
}

// Billboards for the floor: the same quads the particle drawer makes (without the spin,
// which changes no pixel count), for the particles in front of the camera.
struct Quads {
    // Each quad takes 12 vertex floats, 16 colour floats and 8 texture coordinates. rawQuads steps
    // through the arrays by these amounts, so the layout has to change in both places.
    std::vector<float> vertices, colours, texCoords;
    std::vector<uint32_t> indices;
    // Quads kept after the test against the camera, which can be fewer than the particles passed
    // in.
    int count = 0;
};

// Reads the view from the GL's modelview matrix, so rawCamera must have run with the same camera
// first.
Quads makeQuads(const float* positions, const float* sizes, int count, const Camera& camera, float sizeScale,
                float colourScale)
{
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // The GL stores matrices by column, so elements 0, 4, 8 and 1, 5, 9 are the first two rows of
    // the view rotation: the camera's right and up vectors in world space.
    float right[3] = {m[0], m[4], m[8]}, up[3] = {m[1], m[5], m[9]};
    Quads q;
    const float axis[3] = {camera.centre[0] - camera.eye[0], camera.centre[1] - camera.eye[1],
                           camera.centre[2] - camera.eye[2]};
    for (int i = 0; i < count; ++i) {
        const float* p = positions + 3 * i;
        // The sign of the dot product with the viewing axis tells front from back. With the eye at
        // (0, 0, 2) looking at the origin the axis is (0, 0, -2): a particle at z = 3 gives 1 * -2
        // = -2 and is skipped, one at z = 1 gives -1 * -2 = 2 and is kept. A particle level with
        // the eye gives 0 and is skipped too.
        if ((p[0] - camera.eye[0]) * axis[0] + (p[1] - camera.eye[1]) * axis[1] + (p[2] - camera.eye[2]) * axis[2] <=
            0.0f)
            continue;
        const float e = sizeScale * sizes[i];
        // A size of e = 0.02 thus gives a square with sides of 2 * 0.7071 * 0.02, about 0.028.
        const float h = 0.70710678f; // the drawer's squares reach e from the centre to a corner
        const float corners[4][2] = {{-h, h}, {h, h}, {h, -h}, {-h, -h}};
        for (const auto& c : corners) {
            for (int a = 0; a < 3; ++a)
                q.vertices.push_back(p[a] + e * (c[0] * right[a] + c[1] * up[a]));
            // Alpha gets the scale as well, but under the GL_ONE, GL_ONE blend it weights nothing;
            // the brightness comes from the colour channels.
            for (int k = 0; k < 4; ++k)
                q.colours.push_back(colourScale);
        }
        // Same order as the corners: top left, top right, bottom right, bottom left.
        for (float t : {0.f, 0.f, 1.f, 0.f, 1.f, 1.f, 0.f, 1.f})
            q.texCoords.push_back(t);
        ++q.count;
    }
    for (int i = 0; i < 4 * q.count; ++i)
        q.indices.push_back(uint32_t(i));
    return q;
}

// The used part of the scene target's storage, where every pass draws.
int usedWidth()
{
    // The scale is the fraction of the storage that holds the picture: a width of 2048 with a
    // scale of 0.625 gives 1280.
    return static_cast<int>(sceneTarget->width * sceneTarget->scaleS);
}
int usedHeight()
{
    return static_cast<int>(sceneTarget->height * sceneTarget->scaleT);
}

// The roll goes into the projection, so the modelview holds the look-at alone. makeQuads therefore
// gets unrolled axes, and the projection rolls the finished quads along with everything else.
void rawCamera(const Camera& c)
{
    glViewport(0, 0, usedWidth(), usedHeight());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(c.fovY, 16.0 / 9.0, c.zNear, c.zFar);
    glRotatef(c.roll, 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(c.eye[0], c.eye[1], c.eye[2], 0, 0, 0, 0, 1, 0);
}

// Sets the blending, texture and depth state it needs and switches these off again afterwards, but
// leaves face culling disabled.
void rawQuads(const Quads& q)
{
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, palleroTexture->name);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // The quads' coordinates run from 0 to 1; the scale shrinks them to the part of the texture's
    // storage that holds the picture.
    glScalef(palleroTexture->scaleS, palleroTexture->scaleT, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Additive blending gives the same sum in whatever order the sparkles come, so they need no
    // sorting.
    glBlendFunc(GL_ONE, GL_ONE);
    // The sparkles are still tested against the depth buffer but do not write to it, otherwise a
    // near one would cut holes in those drawn after it.
    glDepthMask(GL_FALSE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // The last batch takes the remainder: 2500 quads in batches of 1024 would go out as 1024, 1024
    // and 452.
    for (int start = 0; start < q.count; start += kParticleBatch) {
        const int n = std::min(kParticleBatch, q.count - start);
        glVertexPointer(3, GL_FLOAT, 0, q.vertices.data() + 12 * start);
        glColorPointer(4, GL_FLOAT, 0, q.colours.data() + 16 * start);
        glTexCoordPointer(2, GL_FLOAT, 0, q.texCoords.data() + 8 * start);
        // The array pointers have moved on to the batch's first quad, so each batch starts again
        // at index 0.
        glDrawElements(GL_QUADS, 4 * n, GL_UNSIGNED_INT, q.indices.data());
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    // glClear obeys the depth mask, so with writes left off the next frame's clear would keep the
    // old depth values.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}

// Copies the finished picture into the scene target's texture, then draws it back over the whole
// viewport through the edge program.
void rawEdgePass(float cthru)
{
    RawGL& gl = rawGL();
    const int w = sceneTarget->width, h = sceneTarget->height;
    glBindTexture(GL_TEXTURE_2D, sceneTarget->name);
    // The copy reads the framebuffer, so it has to come before the clear below.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, usedWidth(), usedHeight());
    glDisable(GL_FOG);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // glUniform calls act on the program in use, so this must precede them.
    gl.useProgram(gl.program);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float texture[4] = {sceneTarget->scaleS, 0, 0, sceneTarget->scaleT};
    // The matrices passed here are symmetric, so the transpose flag leaves them as they are. The
    // locations are looked up anew each frame, and that time counts towards the floor.
    gl.uniformMatrix4fv(gl.uniformLocation(gl.program, "u_modelViewProj"), 1, GL_TRUE, identity);
    gl.uniformMatrix4fv(gl.uniformLocation(gl.program, "u_modelView"), 1, GL_TRUE, identity);
    gl.uniformMatrix2fv(gl.uniformLocation(gl.program, "u_textureMatrix"), 1, GL_TRUE, texture);
    gl.uniform1i(gl.uniformLocation(gl.program, "u_colortex"), 0);
    gl.uniform1f(gl.uniformLocation(gl.program, "u_radiusx"), sceneTarget->scaleS / w);
    gl.uniform1f(gl.uniformLocation(gl.program, "u_radiusy"), sceneTarget->scaleT / h);
    gl.uniform1f(gl.uniformLocation(gl.program, "u_bias"), 0.0f);
    gl.uniform1f(gl.uniformLocation(gl.program, "u_scale"), 1.0f);
    gl.uniform1f(gl.uniformLocation(gl.program, "u_cthru"), cthru);
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    // With identity matrices these corners are clip coordinates and fill the viewport; the texture
    // matrix narrows the 0 to 1 range to the used part of the storage.
    glTexCoord2f(0, 0), glVertex2f(-1, -1);
    glTexCoord2f(1, 0), glVertex2f(1, -1);
    glTexCoord2f(1, 1), glVertex2f(1, 1);
    glTexCoord2f(0, 1), glVertex2f(-1, 1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    gl.useProgram(0);
    glEnable(GL_DEPTH_TEST);
    // The floor set the GL's switches behind the state helper's back.
    forgetGLState();
}

// Does nothing unless the environment variable names a directory. The callers keep it outside
// their timed loops, because reading the pixels back is slow.
void saveOnce(const char* name)
{
    if (const char* dir = std::getenv("PLIX_FRAME_DIR"))
        writePng(std::string(dir) + "/" + name + ".png", screenWidth, screenHeight, [] {
            std::vector<uint8_t> out(size_t(screenWidth) * screenHeight * 4);
            // Four bytes a pixel make every row a multiple of four, so the GL's default pack
            // alignment adds no padding.
            glReadPixels(0, 0, screenWidth, screenHeight, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
            return out;
        }());
}

// ---------------------------------------------------------------------------------------

void BM_ShellGeneration(benchmark::State& state)
{
    // Allocated once, outside the loop, so the times hold the generation alone.
    std::vector<float> positions(3 * kShellSparkles), sizes(kShellSparkles);
    for (auto _ : state) {
        buildSparkleShell(kSphereTime, kBands[1], positions.data(), sizes.data());
        // Makes the compiler treat the buffer as used, so it cannot drop the stores.
        benchmark::DoNotOptimize(positions.data());
    }
}
BENCHMARK(BM_ShellGeneration)->Unit(benchmark::kMicrosecond);

void BM_TreeGeneration(benchmark::State& state)
{
    std::vector<float> positions(3 * kTreeSparkles), sizes(kTreeSparkles);
    for (auto _ : state) {
        // The same argument of 12 that TreeFloor passes, so both work on the same set of points.
        generateTreePoints(6.0f * kTreeTime, positions.data(), sizes.data());
        benchmark::DoNotOptimize(positions.data());
    }
}
BENCHMARK(BM_TreeGeneration)->Unit(benchmark::kMicrosecond);

// The Director's passes over any scene: teal lift, grain, glow built and composed.
void fixedPasses()
{
    // This is level 0 of the glow chain, so the lift and the grain must be drawn into it before
    // buildGlow works on that chain.
    currentTarget = sceneOutput();
    drawColourQuad(0.0f, 0.1f, 0.1f, 1.0f, RF_BLEND_ADD);
    setup2D(RF_BLEND_ALPHA);
    bindTexture(grainTexture, 0);
    scaleTextureMatrix(0, 2.5f, 1.4f, 1.0f);
    // The grain's offset and opacity are constants here, so one iteration asks for the same work
    // as the next.
    translateTextureMatrix(0, 0.3f, 0.6f, 0.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 0.1f);
    drawScreenQuad();
    const float tint[4] = {0.4f, 0.4f, 0.8f, 1.0f};
    buildGlow(glowChain, 1, 1.0f, 9, tint);
    currentTarget = nullptr;
    drawGlow(glowChain, 1.0f, 1, 0);
}

void BM_DirectorFixedPasses(benchmark::State& state)
{
    openContext();
    // The scene is drawn once, ahead of the loop, which keeps its cost out of the passes' times.
    drawScene(kParticleSphere, kSphereTime, kSphereTime + 8.0f, nullptr, 0, sceneOutput());
    fixedPasses();
    glFinish();
    for (auto _ : state) {
        fixedPasses();
        // Without waiting for the drawing to end, the iteration might time little more than the
        // issuing of commands.
        glFinish();
    }
}
// Wall time, because the rasterizer may work on threads whose CPU time the benchmark does not
// count.
BENCHMARK(BM_DirectorFixedPasses)->Unit(benchmark::kMillisecond)->UseRealTime();

// Whole frames through the Director: scene five alone (block 12), five under three
// (block 17) and three alone (block 18), each with the fixed passes above.
void BM_DemoFrame(benchmark::State& state)
{
    openContext();
    // Benchmark arguments are integers, so demo time is passed in tenths: 120 becomes 12.0.
    const float t = static_cast<float>(state.range(0)) / 10.0f;
    drawDemoFrame(t, kBands);
    glFinish();
    for (auto _ : state) {
        drawDemoFrame(t, kBands);
        glFinish();
    }
}
BENCHMARK(BM_DemoFrame)->Arg(120)->Arg(170)->Arg(180)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SphereSceneFrame(benchmark::State& state)
{
    openContext();
    // The untimed frames take the first-use costs, and the glFinish after them keeps their drawing
    // out of the first iteration.
    for (int warm = 0; warm < 2; ++warm)
        drawScene(kParticleSphere, kSphereTime, kSphereTime + 8.0f, nullptr, 0, sceneOutput());
    glFinish();
    saveOnce("bench_sphere_scene");
    for (auto _ : state) {
        drawScene(kParticleSphere, kSphereTime, kSphereTime + 8.0f, nullptr, 0, sceneOutput());
        glFinish();
    }
}
BENCHMARK(BM_SphereSceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Scene five's GL work at kSphereTime, issued directly: clear, the grey ball and the
// wire globe from the sphere's display list, the sparkles' quads, the edge pass.
struct SphereFloor {
    std::vector<float> positions = std::vector<float>(3 * kShellSparkles);
    std::vector<float> sizes = std::vector<float>(kShellSparkles);
    Camera camera = orbitCamera(kSphereTime, 0.0f);
    Quads quads;

    // Needs an open context. The camera must be loaded before makeQuads reads it back, and the
    // frame state is reset last, once the direct GL calls are done.
    SphereFloor()
    {
        buildSparkleShell(kSphereTime, kBands[1], positions.data(), sizes.data());
        rawCamera(camera);
        quads = makeQuads(positions.data(), sizes.data(), kShellSparkles, camera, 1.0f, 1.0f);
        resetFrameState(nullptr);
    }
    // Sets its state from scratch each time, since the edge pass and any engine scene drawn in
    // between change it.
    void frame() const
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        rawCamera(camera);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        glColor3f(0.5f, 0.5f, 0.5f);
        glCallList(sphereMesh->displayList);
        glColor3f(0.05f, 0.05f, 0.05f);
        // Must go back to GL_FILL before the quads, or they and the edge pass would be drawn as
        // outlines.
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glDisable(GL_CULL_FACE);
        // The sparkles are in world coordinates, so the globe's sixfold scale has to be popped
        // before they are drawn.
        glPushMatrix();
        glScalef(6, 6, 6);
        glCallList(sphereMesh->displayList);
        glPopMatrix();
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glColor3f(1, 1, 1);
        rawQuads(quads);
        rawEdgePass(0.0f);
        glFinish();
    }
};

// Scene three's GL work at kTreeTime, issued directly: clear, fog, the sparkles in front
// of the camera, the edge pass.
struct TreeFloor {
    std::vector<float> positions = std::vector<float>(3 * kTreeSparkles);
    std::vector<float> sizes = std::vector<float>(kTreeSparkles);
    // The tree is viewed through the sphere scene's camera, whose clock started 8 earlier: local
    // time 2 here is time 10 there.
    Camera camera = orbitCamera(kTreeTime + 8.0f, 0.0f);
    Quads quads;

    TreeFloor()
    {
        generateTreePoints(6.0f * kTreeTime, positions.data(), sizes.data());
        rawCamera(camera);
        // The colour scale comes to 0.05 + 0.025 * 1.0 = 0.075, so about 14 sparkles must overlap
        // at full texture brightness to saturate a pixel.
        quads = makeQuads(positions.data(), sizes.data(), kTreeSparkles, camera, 0.01f, 0.05f + 0.025f * kBands[0]);
        resetFrameState(nullptr);
    }
    void frame() const
    {
        static constexpr float fog[4] = {0, 0, 0, 1};
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        rawCamera(camera);
        glEnable(GL_FOG);
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogfv(GL_FOG_COLOR, fog);
        // Black fog fades an additive sparkle to nothing. At distance 1.5 the factor is (2 - 1.5)
        // / (2 - 1) = 0.5, so 0.075 becomes 0.0375; from distance 2 on it adds no light.
        glFogf(GL_FOG_START, 1.0f);
        glFogf(GL_FOG_END, 2.0f);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        rawQuads(quads);
        rawEdgePass(0.0f);
        glFinish();
    }
};

void BM_SphereFloorRawGL(benchmark::State& state)
{
    openContext();
    const SphereFloor floor;
    // This first frame also loads the entry points and links the program if that is still to be
    // done, which keeps both out of the loop.
    floor.frame();
    saveOnce("bench_sphere_floor");
    for (auto _ : state)
        floor.frame();
    // The quads actually drawn, after those behind the camera were dropped.
    state.counters["quads"] = floor.quads.count;
}
BENCHMARK(BM_SphereFloorRawGL)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TreeSceneFrame(benchmark::State& state)
{
    openContext();
    // The last argument but three is demo time: this scene starts at 16, so local time 2 is 18.
    for (int warm = 0; warm < 2; ++warm)
        drawScene(kSparkleTree, kTreeTime, kTreeTime + 16.0f, nullptr, 0, sceneOutput());
    glFinish();
    saveOnce("bench_tree_scene");
    for (auto _ : state) {
        drawScene(kSparkleTree, kTreeTime, kTreeTime + 16.0f, nullptr, 0, sceneOutput());
        glFinish();
    }
}
BENCHMARK(BM_TreeSceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TreeFloorRawGL(benchmark::State& state)
{
    openContext();
    const TreeFloor floor;
    floor.frame();
    saveOnce("bench_tree_floor");
    for (auto _ : state)
        floor.frame();
    state.counters["quads"] = floor.quads.count;
}
BENCHMARK(BM_TreeFloorRawGL)->Unit(benchmark::kMillisecond)->UseRealTime();

// Floor, scene and generation alone, interleaved in every iteration so that the ratios
// compare like with like on a shared machine. The iteration time is the scene's.
template <typename Floor, typename Scene, typename Generate>
void sceneOverFloor(benchmark::State& state, const Floor& floor, Scene scene, Generate generate)
{
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    double floorTime = 0, sceneTime = 0, generationTime = 0;
    // One untimed scene, finished before the loop, so that its drawing does not run into the first
    // floor measurement.
    scene();
    glFinish();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // The floor's frame ends with its own glFinish, so t1 is taken after its pixels are done,
        // just as t2 is for the scene.
        floor.frame();
        const auto t1 = Clock::now();
        scene();
        glFinish();
        const auto t2 = Clock::now();
        // Runs after the scene has finished, so it does not compete with the rasterizer for the
        // processor.
        generate();
        const auto t3 = Clock::now();
        floorTime += seconds(t1 - t0);
        sceneTime += seconds(t2 - t1);
        generationTime += seconds(t3 - t2);
        // Used because the callers register with UseManualTime; the floor and the separate
        // generation stay out of the reported time.
        state.SetIterationTime(seconds(t2 - t1));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["floor_ms"] = 1e3 * floorTime / n;
    state.counters["generation_ms"] = 1e3 * generationTime / n;
    state.counters["frame_over_floor"] = sceneTime / floorTime;
    // The ratios use the sums, so the iteration count cancels out. With a floor of 10 ms, a scene
    // of 13 ms and a generation of 2 ms, frame_over_floor is 1.3 and gl_over_floor is 1.1.
    state.counters["gl_over_floor"] = (sceneTime - generationTime) / floorTime;
}

void BM_SphereSceneOverFloor(benchmark::State& state)
{
    openContext();
    const SphereFloor floor;
    // Separate from the floor's own buffers, which are const here.
    std::vector<float> positions(3 * kShellSparkles), sizes(kShellSparkles);
    sceneOverFloor(
        state, floor, [] { drawScene(kParticleSphere, kSphereTime, kSphereTime + 8.0f, nullptr, 0, sceneOutput()); },
        [&] {
            buildSparkleShell(kSphereTime, kBands[1], positions.data(), sizes.data());
            benchmark::DoNotOptimize(positions.data());
        });
}
BENCHMARK(BM_SphereSceneOverFloor)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_TreeSceneOverFloor(benchmark::State& state)
{
    openContext();
    const TreeFloor floor;
    std::vector<float> positions(3 * kTreeSparkles), sizes(kTreeSparkles);
    sceneOverFloor(
        state, floor, [] { drawScene(kSparkleTree, kTreeTime, kTreeTime + 16.0f, nullptr, 0, sceneOutput()); },
        [&] {
            generateTreePoints(6.0f * kTreeTime, positions.data(), sizes.data());
            benchmark::DoNotOptimize(positions.data());
        });
}
BENCHMARK(BM_TreeSceneOverFloor)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

// The box, sphere and fan generators: vertex layout, normals, texture coordinates and
// what the fan's list draws.
#include "engine/graphics/geometry/generators.h"

#include "engine/base/gl.h"
#include "tests/geometry/mesh_support.h"
#include "tests/gl_fixture.h"

#include <cmath>

namespace
{

class GeneratorTest : public GLTest
{
};

float length(const float* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

TEST_F(GeneratorTest, BoxFacesHaveAxisNormalsAndFaceOutwards)
{
    Mesh* box = buildBoxMesh(2.0f, 0);
    ASSERT_EQ(box->numVertices, 24);
    ASSERT_EQ(box->numTriangles, 12);
    // Faces in order +y, -y, -z, +z, +x, -x; four vertices each.
    const float axes[6][3] = {{0, 1, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {-1, 0, 0}};
    const float faceTex[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int v = 0; v < 24; ++v) {
        const float* p = box->positions + 3 * v;
        const float* axis = axes[v / 4];
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(std::fabs(p[k]), 2.0f) << "vertex " << v;
            EXPECT_FLOAT_EQ(box->normals[3 * v + k], axis[k]) << "vertex " << v;
        }
        EXPECT_EQ(p[0] * axis[0] + p[1] * axis[1] + p[2] * axis[2], 2.0f) << "vertex " << v << " lies on its face";
        EXPECT_EQ(box->texCoords[3 * v], faceTex[v % 4][0]);
        EXPECT_EQ(box->texCoords[3 * v + 1], faceTex[v % 4][1]);
        EXPECT_EQ(box->texCoords[3 * v + 2], 0.0f);
    }
    // Every triangle's own face normal is its face's axis (counter-clockwise from outside).
    for (int t = 0; t < 12; ++t) {
        const int32_t* tri = box->triangles + 3 * t;
        float n[3];
        faceNormal(box->positions + 3 * tri[0], box->positions + 3 * tri[1], box->positions + 3 * tri[2], n);
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(n[k], axes[t / 2][k]) << "triangle " << t;
    }
    releaseMesh(box, nullptr, nullptr, true);
}

TEST_F(GeneratorTest, SphereLayoutPolesAndSeam)
{
    const int S = 32, T = 32;
    Mesh* sphere = buildSphereMesh(S, T, 0);
    ASSERT_EQ(sphere->numVertices, 1089);
    ASSERT_EQ(sphere->numTriangles, 2048);
    const float* p = sphere->positions;
    const float* tc = sphere->texCoords;
    // Row 0 is the north pole exactly.
    for (int j = 0; j <= S; ++j) {
        EXPECT_FLOAT_EQ(p[3 * j + 1], 1.0f);
        EXPECT_NEAR(p[3 * j], 0.0f, 1e-7);
        EXPECT_NEAR(p[3 * j + 2], 0.0f, 1e-7);
    }
    EXPECT_EQ(tc[0], 0.0f);
    EXPECT_EQ(tc[1], 0.0f);
    EXPECT_EQ(tc[2], 0.0f);
    // The last vertex sits within 0.00001 of the south pole, with coordinates (1, 1, 0).
    const float* last = p + 3 * 1088;
    EXPECT_NEAR(last[0], 0.0f, 1e-5);
    EXPECT_NEAR(last[1], -1.0f, 1e-5);
    EXPECT_NEAR(last[2], 0.0f, 1e-5);
    EXPECT_GT(std::fabs(last[0]) + std::fabs(last[2]), 0.0f) << "PI_APPROX leaves a tiny ring, not a point";
    EXPECT_EQ(tc[3 * 1088], 1.0f);
    EXPECT_EQ(tc[3 * 1088 + 1], 1.0f);
    EXPECT_EQ(tc[3 * 1088 + 2], 0.0f);
    // Column S comes back to column 0 in position, with s exactly 1.
    for (int i = 0; i <= T; ++i) {
        const int first = i * (S + 1), seam = first + S;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p[3 * seam + k], p[3 * first + k], 2e-5) << "row " << i;
        EXPECT_EQ(tc[3 * seam], 1.0f);
        EXPECT_EQ(tc[3 * first], 0.0f);
    }
    // Index order of the first quad and of the last.
    const int32_t firstQuad[6] = {0, 33, 34, 0, 34, 1};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(sphere->triangles[k], firstQuad[k]);
    const int32_t e = 31 * 33 + 31, f = e + 33;
    const int32_t lastQuad[6] = {e, f, f + 1, e, f + 1, e + 1};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(sphere->triangles[3 * 2046 + k], lastQuad[k]);
    releaseMesh(sphere, nullptr, nullptr, true);
}

TEST_F(GeneratorTest, SphereNormalsAreFiniteUnitAndOutwardEvenAtThePoles)
{
    Mesh* sphere = buildSphereMesh(32, 32, 0);
    for (int v = 0; v < sphere->numVertices; ++v) {
        const float* n = sphere->normals + 3 * v;
        const float* p = sphere->positions + 3 * v;
        ASSERT_TRUE(std::isfinite(n[0]) && std::isfinite(n[1]) && std::isfinite(n[2])) << "vertex " << v;
        EXPECT_NEAR(length(n), 1.0f, 1e-5) << "vertex " << v;
        EXPECT_GT(n[0] * p[0] + n[1] * p[1] + n[2] * p[2], 0.9f) << "vertex " << v;
    }
    // The last pole vertex is touched only by a triangle without area: it takes its position's
    // direction, straight up.
    EXPECT_FLOAT_EQ(sphere->normals[3 * 32 + 1], 1.0f);
    releaseMesh(sphere, nullptr, nullptr, true);
}

TEST_F(GeneratorTest, SphereDrawsAFilledDiscThroughItsList)
{
    Mesh* sphere = buildSphereMesh(32, 32, 0);
    glViewport(0, 0, 256, 256);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
    drawMesh(sphere, 0);
    const auto pixels = readPixels(0, 0, 256, 256);
    int covered = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        covered += pixels[i] == 255;
    // A unit disc in a 4 x 4 square: pi / 16 of the pixels, less the polygon's corners.
    EXPECT_NEAR(covered / 65536.0, 3.14159 / 16, 0.005);
    EXPECT_EQ(pixel(128, 128), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(5, 5), 0x00000000u);
    releaseMesh(sphere, nullptr, nullptr, true);
    expectNoGLError();
}

// The fan's list name is kept for the whole process, so this is the only test that builds it.
TEST_F(GeneratorTest, FanFirstCallBuildsSecondDrawsA16SidedDisc)
{
    glViewport(0, 0, 400, 400);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.5, 0.5, -0.5, 0.5, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glColor4f(1, 1, 1, 1);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    discFan();
    EXPECT_EQ(pixel(200, 200), 0u) << "the building call draws nothing";
    discFan();
    EXPECT_EQ(pixel(200, 200), 0xFFFFFFFFu);
    // Radius 0.25 = 100 pixels: the rim's top vertex is at (0, 0.25), its side at (0.25, 0).
    const auto row = readPixels(0, 200, 400, 1);
    const auto column = readPixels(200, 0, 1, 400);
    int rowCount = 0, columnCount = 0;
    for (int i = 0; i < 400; ++i) {
        rowCount += row[4 * i] == 255;
        columnCount += column[4 * i] == 255;
    }
    EXPECT_NEAR(rowCount, 200, 2);
    EXPECT_NEAR(columnCount, 200, 2);
    // Halfway between the rim vertices at 0 and 22.5 degrees the edge runs at 0.981 of the
    // radius: a pixel at 0.994 is inside the circle but outside the 16-sided disc.
    EXPECT_EQ(pixel(219, 294), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(219, 297), 0u);
    expectNoGLError();
}

} // namespace

// The mesh builder on a real context: what the compiled lists hand to the rasterizer
// (captured in feedback mode), the normals, the derived coordinates and colours, the
// counters, and triangles without area.
#include "engine/graphics/geometry/mesh.h"

#include "engine/base/gl.h"
#include "engine/base/globals.h"
#include "engine/graphics/render/viewport.h"
#include "tests/geometry/feedback.h"
#include "tests/geometry/mesh_support.h"
#include "tests/gl_fixture.h"

#include <cmath>
#include <vector>

namespace
{

class MeshTest : public GLTest
{
  protected:
    void SetUp() override
    {
        GLTest::SetUp();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // The corners the mesh's list draws, in drawing order, culling off so every triangle shows.
    std::vector<FeedbackVertex> corners(const Mesh* mesh)
    {
        std::vector<FeedbackVertex> out;
        for (const FeedbackPolygon& polygon : captureFeedback([&] { drawMesh(mesh, RF_NO_CULL); }))
            out.insert(out.end(), polygon.begin(), polygon.end());
        return out;
    }
};

// One counter-clockwise triangle facing +z, inside the clip volume.
const float kTriangle[9] = {-0.5f, -0.5f, 0.0f, 0.5f, -0.5f, 0.0f, 0.0f, 0.5f, 0.0f};
const int32_t kOneTriangle[3] = {0, 1, 2};

TEST_F(MeshTest, SeamRepairShiftsOnlyTheDrawnCoordinates)
{
    struct Case {
        float s[3], t[3];
        float drawnS[3], drawnT[3];
    };
    const Case cases[] = {
        // The wrap in s: the small value moves past 1.
        {{0.95f, 0.05f, 0.90f}, {0.1f, 0.2f, 0.3f}, {0.95f, 1.05f, 0.90f}, {0.1f, 0.2f, 0.3f}},
        // No edge jumps by more than 0.8: unchanged.
        {{0.1f, 0.5f, 0.85f}, {0.1f, 0.2f, 0.3f}, {0.1f, 0.5f, 0.85f}, {0.1f, 0.2f, 0.3f}},
        // A jump of exactly 0.8 does not count.
        {{0.0f, 0.8f, 0.4f}, {0.1f, 0.2f, 0.3f}, {0.0f, 0.8f, 0.4f}, {0.1f, 0.2f, 0.3f}},
        // Exactly 0.2 lies above the threshold and stays; 0.05 moves.
        {{0.2f, 0.05f, 0.95f}, {0.5f, 0.5f, 0.5f}, {0.2f, 1.05f, 0.95f}, {0.5f, 0.5f, 0.5f}},
        // t is repaired on its own, s is left alone.
        {{0.4f, 0.5f, 0.6f}, {0.9f, 0.0f, 0.19f}, {0.4f, 0.5f, 0.6f}, {0.9f, 1.0f, 1.19f}},
        // Both jump: both are lifted.
        {{0.0f, 0.9f, 0.5f}, {0.95f, 0.1f, 0.5f}, {1.0f, 0.9f, 0.5f}, {0.95f, 1.1f, 0.5f}},
    };
    for (const Case& c : cases) {
        const float texCoords[9] = {c.s[0], c.t[0], 0, c.s[1], c.t[1], 0, c.s[2], c.t[2], 0};
        Mesh* mesh = buildMesh(kOneTriangle, kTriangle, texCoords, nullptr, nullptr, nullptr, 3, 1, 0, MF_SEAM_FIX);
        const auto drawn = corners(mesh);
        ASSERT_EQ(drawn.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(drawn[k].s, c.drawnS[k]) << "s of corner " << k << " in case s0=" << c.s[0];
            EXPECT_FLOAT_EQ(drawn[k].t, c.drawnT[k]) << "t of corner " << k << " in case s0=" << c.s[0];
            EXPECT_EQ(mesh->texCoords[3 * k], c.s[k]) << "the stored coordinates stay as given";
        }
        releaseMesh(mesh, texCoords, nullptr, false);
    }
    expectNoGLError();
}

TEST_F(MeshTest, WithoutSeamRepairTheArrayListDrawsTheGivenCoordinates)
{
    const float texCoords[9] = {0.95f, 0.1f, 0, 0.05f, 0.2f, 0, 0.90f, 0.3f, 0};
    Mesh* mesh = buildMesh(kOneTriangle, kTriangle, texCoords, nullptr, nullptr, nullptr, 3, 1, 0, 0);
    const auto drawn = corners(mesh);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_FLOAT_EQ(drawn[1].s, 0.05f);
    EXPECT_FLOAT_EQ(drawn[2].t, 0.3f);
    // Window positions of the corners: the list keeps the given vertex order.
    EXPECT_LT(drawn[0].x, drawn[1].x);
    EXPECT_GT(drawn[2].y, drawn[0].y);
    releaseMesh(mesh, texCoords, nullptr, false);
}

TEST_F(MeshTest, CoordinatesAndColoursDerivedFromNormals)
{
    // A triangle facing +z and one facing +y, sharing no vertex.
    const float positions[18] = {-0.5f, -0.5f, 0,    0.5f, -0.5f, 0,    0, 0.5f, 0,
                                 -0.5f, 0,     0.5f, 0.5f, 0,     0.5f, 0, 0,    -0.5f};
    const int32_t triangles[6] = {0, 1, 2, 3, 4, 5};
    const RenderFlags flags = MF_NORMAL_TEXCOORDS | MF_NORMAL_COLOURS;
    glRotatef(30, 1, 0, 0);                      // so the +y triangle covers pixels and reaches the feedback buffer
    for (RenderFlags path : {0u, MF_SEAM_FIX}) { // array list and immediate list
        Mesh* mesh = buildMesh(triangles, positions, nullptr, nullptr, nullptr, nullptr, 6, 2, 0, flags | path);
        ASSERT_NE(mesh->texCoords, nullptr);
        ASSERT_NE(mesh->colours, nullptr);
        const float expectedTex[2][3] = {{0.5f, 0.5f, 0.0f}, {0.5f, 1.0f, 0.0f}};
        const float expectedColour[2][3] = {{0.5f, 0.5f, 1.0f}, {0.5f, 1.0f, 0.5f}};
        const auto drawn = corners(mesh);
        ASSERT_EQ(drawn.size(), 6u);
        for (int v = 0; v < 6; ++v) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_FLOAT_EQ(mesh->texCoords[3 * v + k], expectedTex[v / 3][k]) << "vertex " << v;
                EXPECT_FLOAT_EQ(mesh->colours[3 * v + k], expectedColour[v / 3][k]) << "vertex " << v;
            }
            EXPECT_FLOAT_EQ(drawn[v].s, expectedTex[v / 3][0]);
            EXPECT_FLOAT_EQ(drawn[v].t, expectedTex[v / 3][1]);
            EXPECT_NEAR(drawn[v].r, expectedColour[v / 3][0], 1.0 / 255);
            EXPECT_NEAR(drawn[v].g, expectedColour[v / 3][1], 1.0 / 255);
            EXPECT_NEAR(drawn[v].b, expectedColour[v / 3][2], 1.0 / 255);
        }
        releaseMesh(mesh, nullptr, nullptr, false);
    }
}

TEST_F(MeshTest, GivenCoordinatesAndColoursWinOverDerivedOnes)
{
    const float texCoords[9] = {0.1f, 0.2f, 0, 0.3f, 0.4f, 0, 0.5f, 0.6f, 0};
    const float colours[9] = {1, 0, 0, 1, 0, 0, 1, 0, 0};
    Mesh* mesh = buildMesh(kOneTriangle, kTriangle, texCoords, colours, nullptr, nullptr, 3, 1, 0,
                           MF_NORMAL_TEXCOORDS | MF_NORMAL_COLOURS);
    EXPECT_EQ(mesh->texCoords, texCoords);
    EXPECT_EQ(mesh->colours, colours);
    const auto drawn = corners(mesh);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_FLOAT_EQ(drawn[2].s, 0.5f);
    EXPECT_FLOAT_EQ(drawn[2].r, 1.0f);
    EXPECT_FLOAT_EQ(drawn[2].b, 0.0f);
    releaseMesh(mesh, texCoords, colours, false);
}

TEST_F(MeshTest, FlatMeshesCarryFaceNormalsSmoothOnesVertexNormals)
{
    // Two triangles folded along the edge 1-2: the shared corners average the two faces.
    const float positions[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, -1};
    const int32_t triangles[6] = {0, 1, 2, 3, 2, 1}; // a +z face, then one towards (1, 1, -1)
    float secondFace[3];
    faceNormal(positions + 9, positions + 6, positions + 3, secondFace);
    struct Case {
        RenderFlags flags;
        bool flat;
    };
    // Both through the immediate list: seam repair without coordinates selects it too.
    for (const Case c : {Case{MF_SEAM_FIX, false}, Case{RF_FLAT, true}}) {
        Mesh* mesh = buildMesh(triangles, positions, nullptr, nullptr, nullptr, nullptr, 4, 2, 0, c.flags);
        glCallList(mesh->displayList);
        // The last normal the list issued stays current after it ran.
        float current[3];
        glGetFloatv(GL_CURRENT_NORMAL, current);
        const float* expected = c.flat ? secondFace : mesh->normals + 3 * 1; // last corner is vertex 1
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(current[k], expected[k], 1e-6) << (c.flat ? "flat" : "smooth") << " component " << k;
        if (!c.flat) {
            // Vertex 1 averages (0, 0, 1) and the second face; it is neither of them.
            EXPECT_GT(std::fabs(current[2] - secondFace[2]), 0.1f);
            EXPECT_LT(current[2], 0.99f);
        }
        releaseMesh(mesh, nullptr, nullptr, false);
    }
}

TEST_F(MeshTest, EmptyMeshCompilesAnEmptyListAndCountsOnlyVertices)
{
    Mesh* mesh = buildMesh(nullptr, kTriangle, nullptr, nullptr, nullptr, nullptr, 3, 0, 0, 0);
    EXPECT_TRUE(glIsList(mesh->displayList));
    EXPECT_TRUE(corners(mesh).empty());
    vertexCount = polygonCount = 0;
    drawMesh(mesh, 0);
    EXPECT_EQ(polygonCount, 0);
    EXPECT_EQ(vertexCount, 3);
    // Unreferenced vertices still get a finite unit normal (their position's direction).
    for (int v = 0; v < 3; ++v) {
        const float* n = mesh->normals + 3 * v;
        EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-6) << "vertex " << v;
    }
    releaseMesh(mesh, nullptr, nullptr, false);
    expectNoGLError();
}

TEST_F(MeshTest, DrawCountsAndRestoresState)
{
    Mesh* mesh = buildMesh(kOneTriangle, kTriangle, nullptr, nullptr, nullptr, nullptr, 3, 1, 0, 0);
    vertexCount = polygonCount = 0;
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor4f(0.25f, 0.25f, 0.25f, 1);
    drawMesh(mesh, RF_BLEND_ADD | RF_NO_DEPTH_TEST);
    drawMesh(mesh, RF_BLEND_ADD | RF_NO_DEPTH_TEST);
    EXPECT_EQ(polygonCount, 2);
    EXPECT_EQ(vertexCount, 6);
    // Two additive passes of a quarter grey in the triangle's middle; blending is off afterwards.
    const uint32_t centre = pixel(512, 384);
    EXPECT_NEAR(int(centre >> 24), 128, 2);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    releaseMesh(mesh, nullptr, nullptr, false);
}

TEST_F(MeshTest, BuildAdvancesTheLoadingBarOnce)
{
    demoStarted = 0;
    const int before = loadingSteps;
    Mesh* mesh = buildMesh(kOneTriangle, kTriangle, nullptr, nullptr, nullptr, nullptr, 3, 1, 0, 0);
    EXPECT_EQ(loadingSteps, before + 1);
    releaseMesh(mesh, nullptr, nullptr, false);
}

TEST(FaceNormal, OutwardsForCounterClockwiseAndZeroWithoutArea)
{
    struct Case {
        float p[9];
        float n[3];
    };
    const Case cases[] = {
        {{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1}},
        {{0, 0, 0, 0, 1, 0, 1, 0, 0}, {0, 0, -1}},
        {{0, 0, 0, 0, 0, 2, 2, 0, 0}, {0, 1, 0}},
        {{0, 1, 0, 0, 1, 0, 0.5f, 0.5f, 0}, {0, 0, 0}}, // two corners coincide
        {{1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0}},       // a point
        {{0, 0, 0, 1, 1, 1, 2, 2, 2}, {0, 0, 0}},       // collinear
    };
    for (const Case& c : cases) {
        float n[3];
        faceNormal(c.p, c.p + 3, c.p + 6, n);
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(n[k], c.n[k]) << "case with p1 = " << c.p[3] << "," << c.p[4] << "," << c.p[5];
    }
}

TEST(VertexNormals, TrianglesWithoutAreaContributeNothing)
{
    // Vertices 0-2 form a real triangle facing +z; 3 and 4 sit on top of vertex 0 and are
    // reached only by a triangle without area; 5 is at the origin and unreferenced.
    const float positions[18] = {0, 0, 1, 1, 0, 1, 0, 1, 1, 0, 0, 1, 3, 0, 4, 0, 0, 0};
    const int32_t triangles[6] = {0, 1, 2, 0, 3, 0};
    float normals[18];
    Mesh mesh{};
    mesh.numVertices = 6;
    mesh.numTriangles = 2;
    mesh.triangles = triangles;
    mesh.positions = positions;
    mesh.normals = normals;
    computeVertexNormals(&mesh);
    const float expected[6][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0.6f, 0, 0.8f}, {0, 1, 0}};
    for (int v = 0; v < 6; ++v)
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(normals[3 * v + k], expected[v][k]) << "vertex " << v << " component " << k;
}

TEST(VertexNormals, SharedNormalsJoinASeam)
{
    // A fold: two triangles meet along the edge 1-2, with vertex 3 duplicating vertex 1
    // (same place, other texture coordinates). The normal list names vertex 1 in its place.
    const float positions[15] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, -1};
    const int32_t triangles[6] = {0, 1, 2, 3, 4, 2};
    const int32_t normalTriangles[6] = {0, 1, 2, 1, 4, 2};
    const int32_t shared[2] = {3, 1};
    float normals[15];
    Mesh mesh{};
    mesh.numVertices = 5;
    mesh.numTriangles = 2;
    mesh.triangles = triangles;
    mesh.positions = positions;
    mesh.normals = normals;
    mesh.normalTriangles = normalTriangles;
    mesh.sharedNormals = shared;
    mesh.numSharedNormals = 1;
    computeVertexNormals(&mesh);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(normals[3 * 3 + k], normals[3 * 1 + k]);
    EXPECT_LT(normals[3 * 1 + 2], 0.99f) << "vertex 1 averages both faces";
    EXPECT_GT(normals[3 * 1 + 2], 0.01f);
}

} // namespace

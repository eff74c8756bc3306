// Box batches on a real context: the vertices handed to the rasterizer (through GL
// feedback), the outward winding (back faces culled, depth read back from six views),
// the counters, the scratch discipline and the oriented frame, including along x.
#include "engine/graphics/geometry/boxes.h"

#include "engine/base/gl.h"
#include "engine/base/globals.h"
#include "engine/graphics/render/flags.h"
#include "engine/graphics/render/gl_state.h"
#include "tests/geometry/feedback.h"
#include "tests/gl_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace
{

using Vec = std::array<float, 3>;

class Boxes : public GLTest
{
  protected:
    GLFixtureConfig config() const override { return screenConfig(64, 64, 1.0f); }

    // Window coordinates equal to object coordinates scaled into the 64 x 64 viewport:
    // x, y in -8..8 map across it, z in 8..-8 onto depth 0..1: the viewer looks down -z.
    static void orthographicView()
    {
        glViewport(0, 0, 64, 64);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-8, 8, -8, 8, -8, 8);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // Object-space corners of every quad drawn, undoing orthographicView. Mesa reports a
    // quad (v0, v1, v2, v3) as the triangles (v0, v1, v3) and (v1, v2, v3); they are
    // joined again here.
    static std::vector<std::vector<Vec>> corners(const std::function<void()>& draw)
    {
        orthographicView();
        glDisable(GL_CULL_FACE);
        std::vector<std::vector<Vec>> polygons;
        for (const FeedbackPolygon& polygon : captureFeedback(draw)) {
            std::vector<Vec> points;
            for (const FeedbackVertex& v : polygon)
                points.push_back({v.x / 4.0f - 8.0f, v.y / 4.0f - 8.0f, 8.0f - v.z * 16.0f});
            polygons.push_back(points);
        }
        std::vector<std::vector<Vec>> quads;
        for (size_t i = 0; i < polygons.size(); ++i) {
            if (polygons[i].size() == 3 && i + 1 < polygons.size() && polygons[i + 1].size() == 3) {
                const auto& a = polygons[i];
                const auto& b = polygons[++i];
                EXPECT_TRUE(a[1] == b[0] && a[2] == b[2]) << "triangles " << i - 1 << " and " << i << " split a quad";
                quads.push_back({a[0], a[1], b[1], a[2]});
            } else {
                quads.push_back(polygons[i]);
            }
        }
        return quads;
    }
};

void expectNear(const Vec& actual, const Vec& expected, const char* what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-3f) << what << " coordinate " << i;
}

TEST_F(Boxes, UnitBoxHasTheListedCornersInOrder)
{
    const float centre[3] = {0, 0, 0};
    const float half[3] = {1, 1, 1};
    const auto polygons = corners([&] { drawBoxes(centre, half, 1); });
    // Bottom, top, back, right, front, left.
    const Vec expected[6][4] = {
        {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}, {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},
        {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}, {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},
        {{1, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}},     {{-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}},
    };
    ASSERT_EQ(polygons.size(), 6u);
    for (int q = 0; q < 6; ++q) {
        ASSERT_EQ(polygons[q].size(), 4u);
        for (int v = 0; v < 4; ++v)
            expectNear(polygons[q][v], expected[q][v], "vertex");
    }
}

// From each of the six axis directions, with back faces culled, only the face nearest
// the viewer may be drawn: its depth is what the buffer holds.
TEST_F(Boxes, FacesWindOutwards)
{
    const float centre[3] = {0, 0, 0};
    const float half[3] = {2, 2, 2};
    // Oriented box along +y from the origin: base y = 0, top y = 4, 2 wide in z, 6 in x.
    const float base[3] = {0, -2, 0};
    const float direction[3] = {0, 1, 0};
    const float sizes[3] = {2, 2, 2};
    const std::function<void()> drawers[] = {
        [&] { drawBoxes(centre, half, 1); },
        [&] { drawOrientedBoxes(base, direction, 1, sizes, 0); },
    };
    // Rotations that bring each face of the box to the front (towards the viewer at z = 8).
    struct View {
        float angle, x, y, z;
    };
    const View views[] = {{0, 0, 1, 0}, {180, 0, 1, 0}, {90, 0, 1, 0}, {-90, 0, 1, 0}, {90, 1, 0, 0}, {-90, 1, 0, 0}};
    for (size_t d = 0; d < std::size(drawers); ++d) {
        for (const View& view : views) {
            SCOPED_TRACE(::testing::Message() << "drawer " << d << " view " << view.angle << " about (" << view.x
                                              << ", " << view.y << ", " << view.z << ")");
            orthographicView();
            glRotatef(view.angle, view.x, view.y, view.z);
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LESS);
            glDepthMask(GL_TRUE);
            glClearDepth(1.0);
            glClear(GL_DEPTH_BUFFER_BIT);
            drawers[d]();
            GLfloat depth = -1.0f;
            glReadPixels(32, 32, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
            // The near face at z = 2 of 8..-8.
            EXPECT_NEAR(depth, 6.0f / 16.0f, 0.002f);
        }
    }
}

TEST_F(Boxes, OrientedBoxStartsAtItsBaseAndRunsAlongItsDirection)
{
    const float base[3] = {0, 0, 0};
    const float direction[3] = {0, 1, 0};
    const float sizes[3] = {1, 2, 3};
    float side[3], up[3];
    orientedBoxFrame(direction, side, up);
    expectNear({side[0], side[1], side[2]}, {0, 0, -1}, "side");
    expectNear({up[0], up[1], up[2]}, {1, 0, 0}, "up");

    const auto polygons = corners([&] { drawOrientedBoxes(base, direction, 1, sizes, RF_NO_CULL); });
    ASSERT_EQ(polygons.size(), 6u);
    expectNear(polygons[0][0], {-3, 0, 1}, "b00");
    for (const Vec& b : polygons[0])
        EXPECT_NEAR(b[1], 0.0f, 1e-3f) << "base corners at y = 0";
    for (const Vec& t : polygons[1])
        EXPECT_NEAR(t[1], 4.0f, 1e-3f) << "top corners at y = 2 * s1 * |d|";
}

TEST_F(Boxes, OrientedFrameIsUnitAndSquare)
{
    struct Case {
        Vec direction, side, up;
    };
    const Case cases[] = {
        {{0, 3, 0}, {0, 0, -1}, {1, 0, 0}},
        {{0, 0, 2}, {0, 1, 0}, {1, 0, 0}},
        // Along x the cross product with x vanishes: side falls back to +y.
        {{2, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        // A zero direction has no frame; its box collapses onto the base point.
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        float side[3], up[3];
        orientedBoxFrame(c.direction.data(), side, up);
        SCOPED_TRACE(::testing::Message()
                     << "direction " << c.direction[0] << ", " << c.direction[1] << ", " << c.direction[2]);
        expectNear({side[0], side[1], side[2]}, c.side, "side");
        expectNear({up[0], up[1], up[2]}, c.up, "up");
    }
    // A general direction: side and up are unit length and perpendicular to it.
    const float d[3] = {1, 2, 3};
    float side[3], up[3];
    orientedBoxFrame(d, side, up);
    EXPECT_NEAR(side[0] * side[0] + side[1] * side[1] + side[2] * side[2], 1.0f, 1e-6f);
    EXPECT_NEAR(up[0] * up[0] + up[1] * up[1] + up[2] * up[2], 1.0f, 1e-6f);
    EXPECT_NEAR(side[0] * d[0] + side[1] * d[1] + side[2] * d[2], 0.0f, 1e-6f);
    EXPECT_NEAR(up[0] * d[0] + up[1] * d[1] + up[2] * d[2], 0.0f, 1e-6f);
}

TEST_F(Boxes, CountersScratchAndFlags)
{
    std::vector<float> centres(3 * 300, 0.0f), half(3 * 300, 0.5f), sizes(3 * 300, 0.5f), dirs(3 * 300, 1.0f);
    void* mark = tempmalloc(0);
    struct Case {
        int count;
        bool oriented;
    };
    for (const Case c : {Case{300, false}, Case{0, false}, Case{300, true}, Case{0, true}}) {
        SCOPED_TRACE(::testing::Message() << c.count << (c.oriented ? " oriented" : " axis-aligned"));
        vertexCount = 0;
        polygonCount = 0;
        enableCap(GL_CULL_FACE);
        if (c.oriented)
            drawOrientedBoxes(centres.data(), dirs.data(), c.count, sizes.data(), RF_NO_CULL | RF_BLEND_ADD);
        else
            drawBoxes(centres.data(), half.data(), c.count);
        EXPECT_EQ(vertexCount, 24 * c.count);
        EXPECT_EQ(polygonCount, 48 * c.count);
        EXPECT_EQ(tempmalloc(0), mark) << "the scratch mark is released";
        // The oriented drawer's flags stay in force, even for an empty batch.
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), c.oriented ? GL_FALSE : GL_TRUE);
        EXPECT_EQ(glIsEnabled(GL_VERTEX_ARRAY), GL_FALSE);
    }
    expectNoGLError();
}

} // namespace

// The letterbox rule, the projections and cameras, the state push and pop, the screen
// quads and the loading bar, read back from a real context.
#include "engine/graphics/render/frame.h"
#include "engine/graphics/render/viewport.h"

#include "engine/base/gl.h"
#include "engine/base/globals.h"
#include "engine/graphics/texture/texture.h"
#include "tests/gl_fixture.h"
#include "tests/render/core_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

class ViewportRule : public GLTest
{
};

TEST_F(ViewportRule, LetterboxAndTargets)
{
    struct Case {
        int width, height;
        float scale;
        const Texture* target;
        ViewportBox expected;
    };
    const Texture screenSized{0, 1.0f, 0.5625f, 1.0f, 1024, 1024, 0};
    const Texture chainLevel{0, 1.0f, 0.5625f, 1.0f, 256, 256, 0};
    // 1280 x 720 in 2048 x 1024 storage: 0.625 and 0.703125 are exact in binary.
    const Texture wide{0, 0.625f, 0.703125f, 1.0f, 2048, 1024, 0};
    const float sixteenTen = 1.6f / 1.7777778f;
    const Case cases[] = {
        {1024, 768, 0.75f, nullptr, {0, 96, 1024, 576}},       {1280, 1024, 0.75f, nullptr, {0, 128, 1280, 768}},
        {1024, 768, 1.0f, nullptr, {0, 0, 1024, 768}},         {1280, 720, 1.0f, nullptr, {0, 0, 1280, 720}},
        {1280, 1024, sixteenTen, nullptr, {0, 51, 1280, 921}}, {1024, 768, 0.75f, &screenSized, {0, 0, 1024, 576}},
        {1024, 768, 0.75f, &chainLevel, {0, 0, 256, 144}},     {1280, 720, 1.0f, &wide, {0, 0, 1280, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.width << "x" << c.height << " scale " << c.scale << (c.target ? " with target" : ""));
        screenWidth = c.width;
        screenHeight = c.height;
        aspectScale = c.scale;
        currentTarget = const_cast<Texture*>(c.target);
        const Viewport v = currentViewport();
        EXPECT_EQ((ViewportBox{v.x, v.y, v.width, v.height}), c.expected);
        setOrthoViewport();
        EXPECT_EQ(glViewportBox(), c.expected);
    }
}

TEST_F(ViewportRule, PopKeepsBlendFactorsButRestoresEnablesAndMatrices)
{
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    pushAllState();
    EXPECT_EQ(glInteger(GL_MATRIX_MODE), GL_MODELVIEW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glViewport(1, 2, 3, 4);
    glTranslatef(5.0f, 0.0f, 0.0f);
    glMatrixMode(GL_PROJECTION);
    glScalef(2.0f, 2.0f, 2.0f);
    glMatrixMode(GL_TEXTURE);
    glScalef(3.0f, 3.0f, 3.0f);
    popAllState();

    EXPECT_EQ(glInteger(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_FALSE(glEnabled(GL_BLEND));
    EXPECT_TRUE(glEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(glInteger(GL_BLEND_SRC), GL_DST_COLOR) << "colour-buffer state is not saved";
    EXPECT_EQ(glInteger(GL_BLEND_DST), GL_SRC_ALPHA);
    EXPECT_NE(glViewportBox(), (ViewportBox{1, 2, 3, 4}));
    for (GLenum matrix : {GL_MODELVIEW_MATRIX, GL_PROJECTION_MATRIX, GL_TEXTURE_MATRIX}) {
        GLfloat m[16];
        glGetFloatv(matrix, m);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(m[i], (i % 5 == 0) ? 1.0f : 0.0f) << "matrix 0x" << std::hex << matrix << " element " << i;
    }
    EXPECT_EQ(glInteger(GL_MODELVIEW_STACK_DEPTH), 1);
    EXPECT_EQ(glInteger(GL_PROJECTION_STACK_DEPTH), 1);
    EXPECT_EQ(glInteger(GL_TEXTURE_STACK_DEPTH), 1);
    EXPECT_EQ(glInteger(GL_ATTRIB_STACK_DEPTH), 0);
}

// The colour quad is culled and depth-tested as its own word says: drawn twice at the
// same depth, an additive quad passes the second time only under LEQUAL with depth writes.
TEST_F(ViewportRule, ColourQuadDepthFollowsItsWord)
{
    struct Case {
        RenderFlags flags;
        double clearDepth;
        int draws;
        int expectedRed;
        float expectedDepth;
    };
    const Case cases[] = {
        {0x400, 1.0, 2, 128, 0.5f},  // LEQUAL: both draws add, depth written at 0.5
        {0x400, 0.25, 1, 0, 0.25f},  // depth-tested: hidden behind nearer depth
        {0x500, 0.25, 1, 64, 0.25f}, // no depth test, no depth write
        {0x000, 1.0, 1, 64, 0.5f},   // opaque, counter-clockwise: back-face culling keeps it
        {0x080, 1.0, 1, 0, 1.0f},    // front faces culled: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "flags 0x" << std::hex << c.flags);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClearDepth(c.clearDepth);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int i = 0; i < c.draws; ++i)
            drawColourQuad(64.0f / 255.0f, 0.0f, 0.0f, 1.0f, c.flags);
        EXPECT_EQ(red(pixel(512, 384)), c.expectedRed);
        GLfloat depth = -1.0f;
        glReadPixels(512, 384, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        EXPECT_NEAR(depth, c.expectedDepth, 0.001f);
    }
}

// Texture coordinates reach units 0 and 1: each unit alone shows a 2 x 2 texture upright.
TEST_F(ViewportRule, ScreenQuadTexturesUnitsZeroAndOne)
{
    const uint8_t texels[2 * 2 * 4] = {
        255, 0, 0,   255, 0,   255, 0,   255, // bottom row: red, green
        0,   0, 255, 255, 255, 255, 255, 255, // top row: blue, white
    };
    GLuint name = 0;
    glGenTextures(1, &name);
    for (GLenum unit : {GL_TEXTURE0_ARB, GL_TEXTURE1_ARB}) {
        SCOPED_TRACE(::testing::Message() << "unit " << unit - GL_TEXTURE0_ARB);
        for (int u = 0; u < 2; ++u) {
            glActiveTextureARB(GL_TEXTURE0_ARB + u);
            glDisable(GL_TEXTURE_2D);
        }
        glActiveTextureARB(unit);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glActiveTextureARB(GL_TEXTURE0_ARB);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        setOrthoViewport();
        drawScreenQuad();
        EXPECT_EQ(pixel(10, 106), 0xFF0000FFu);
        EXPECT_EQ(pixel(1013, 106), 0x00FF00FFu);
        EXPECT_EQ(pixel(10, 661), 0x0000FFFFu);
        EXPECT_EQ(pixel(1013, 661), 0xFFFFFFFFu);
        glActiveTextureARB(unit);
        glDisable(GL_TEXTURE_2D);
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    glDeleteTextures(1, &name);
}

TEST_F(ViewportRule, DefaultCamera)
{
    const Camera c = defaultCamera(1.0f);
    const float expected[] = {0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0.1f, 1000, 90, 0};
    const float actual[] = {c.eye[0], c.eye[1], c.eye[2], c.centre[0], c.centre[1], c.centre[2], c.up[0], c.up[1],
                            c.up[2],  c.shiftX, c.shiftY, c.zNear,     c.zFar,      c.fovY,      c.roll};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(actual[i], expected[i]) << "field " << i;
}

// Where a world point lands, in normalised device coordinates, under the current matrices.
void project(const float world[3], float ndc[3])
{
    GLfloat mv[16], p[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    float eye[4], clip[4];
    for (int r = 0; r < 4; ++r)
        eye[r] = mv[r] * world[0] + mv[4 + r] * world[1] + mv[8 + r] * world[2] + mv[12 + r];
    for (int r = 0; r < 4; ++r)
        clip[r] = p[r] * eye[0] + p[4 + r] * eye[1] + p[8 + r] * eye[2] + p[12 + r] * eye[3];
    for (int i = 0; i < 3; ++i)
        ndc[i] = clip[i] / clip[3];
}

TEST_F(ViewportRule, CameraLooksAlongPlusZWithShiftAndRoll)
{
    glMatrixMode(GL_TEXTURE);
    glScalef(2.0f, 2.0f, 2.0f);
    glMatrixMode(GL_MODELVIEW);

    Camera camera = defaultCamera(4.0f);
    applyCamera(camera);
    EXPECT_EQ(glViewportBox(), (ViewportBox{0, 96, 1024, 576}));
    GLfloat texture[16];
    glGetFloatv(GL_TEXTURE_MATRIX, texture);
    EXPECT_EQ(texture[0], 1.0f) << "the texture matrix is reset";
    EXPECT_EQ(glInteger(GL_MATRIX_MODE), GL_MODELVIEW);

    float ndc[3];
    const float centre[3] = {0, 0, 0};
    project(centre, ndc);
    EXPECT_NEAR(ndc[0], 0.0f, 1e-6f);
    EXPECT_NEAR(ndc[1], 0.0f, 1e-6f);
    // Looking from -z towards +z with +y up, world +x is on the left of the picture; the
    // 90 degree field at distance 4 puts y = 4 at the top edge, and the 16:9 aspect puts
    // x = 4 * 16/9 at the side edge.
    const float right[3] = {1, 0, 0};
    project(right, ndc);
    EXPECT_NEAR(ndc[0], -0.25f * 9.0f / 16.0f, 1e-5f);
    const float top[3] = {0, 4, 0};
    project(top, ndc);
    EXPECT_NEAR(ndc[1], 1.0f, 1e-5f);

    // A shift of 0.1 moves the image by 0.1 in device units, 5 % of the viewport width.
    camera.shiftX = 0.1f;
    applyCamera(camera);
    project(centre, ndc);
    EXPECT_NEAR(ndc[0], 0.1f, 1e-6f);

    // Roll turns the image about its centre.
    camera.shiftX = 0.0f;
    camera.roll = 90.0f;
    applyCamera(camera);
    project(top, ndc);
    EXPECT_NEAR(ndc[0], -9.0f / 16.0f, 1e-5f);
    EXPECT_NEAR(ndc[1], 0.0f, 1e-5f);
}

TEST_F(ViewportRule, LinearFog)
{
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    setLinearFog(colour, 3.0f, 40.0f);
    EXPECT_TRUE(glEnabled(GL_FOG));
    EXPECT_EQ(glInteger(GL_FOG_MODE), GL_LINEAR);
    EXPECT_EQ(glInteger(GL_FOG_HINT), GL_DONT_CARE);
    GLfloat values[4];
    glGetFloatv(GL_FOG_COLOR, values);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(values[i], colour[i]);
    glGetFloatv(GL_FOG_START, values);
    EXPECT_EQ(values[0], 3.0f);
    glGetFloatv(GL_FOG_END, values);
    EXPECT_EQ(values[0], 40.0f);
    glGetFloatv(GL_FOG_DENSITY, values);
    EXPECT_EQ(values[0], 1.0f);
}

class LoadingBar : public ViewportRule
{
  protected:
    // Columns covered by the bar on the middle row of the picture area.
    int bar()
    {
        const std::vector<uint8_t> row = readPixels(0, 384, 1024, 1);
        int length = 0;
        for (int x = 0; x < 1024; ++x)
            length += row[4 * x] == 255 ? 1 : 0;
        return length;
    }
};

TEST_F(LoadingBar, GrowsOneEighteenthPerStepAndStopsOnceStarted)
{
    demoStarted = 0;
    // State a creation may leave behind must not hide the bar.
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glClearDepth(0.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ZERO);

    loadingSteps = 0;
    drawLoadingStep();
    EXPECT_EQ(loadingSteps, 1);
    EXPECT_EQ(bar(), 0) << "the first step shows an empty bar";

    loadingSteps = 9;
    drawLoadingStep();
    EXPECT_EQ(loadingSteps, 10);
    EXPECT_EQ(bar(), 512);
    // 0.1 high in a 576-row picture area: rows 370 to 397, around the middle row 384.
    EXPECT_EQ(pixel(100, 397), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(100, 398), 0u);
    EXPECT_EQ(pixel(100, 370), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(100, 369), 0u);
    EXPECT_EQ(pixel(600, 384), 0u);

    demoStarted = 1;
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    drawLoadingStep();
    EXPECT_EQ(loadingSteps, 10);
    EXPECT_EQ(pixel(100, 384), 0x0000FFFFu) << "nothing is drawn once the demo has started";
}

} // namespace

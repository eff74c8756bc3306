// The render-state word against the GL state it produces, and the resets and clears,
// read back from a real context.
#include "engine/base/gl.h"
#include "engine/base/globals.h"
#include "engine/graphics/render/flags.h"
#include "engine/graphics/render/frame.h"
#include "engine/graphics/render/gl_state.h"
#include "engine/graphics/render/viewport.h"
#include "engine/graphics/texture/texture.h"
#include "tests/gl_fixture.h"
#include "tests/render/core_support.h"

#include <gtest/gtest.h>

namespace
{

// Checks which GL state a render word, a reset or a clear leaves behind, by querying the context
// and reading pixels. A table pairs words with the state they must produce, and each row runs over
// deliberately wrong state so that nothing carries over from the row before. The remaining tests
// cover effects that outlast one word, such as the stencil switch, and the resets that end them.
// Pixel positions assume a 1024 by 768 screen whose picture fills rows 96 to 671 between two bars.
// The texture bound as currentTarget changes that area, so tests that set it also check that it is
// dropped.
class Flags : public GLTest
{
  protected:
    // The opposite of every default, so a state that applyRenderFlags forgets to set shows.
    // Set on the GL directly, behind the state helper's back, which is then told so.
    static void poisonState()
    {
        glEnable(GL_CULL_FACE);
        // This face mode, like the depth function and blend factors below, appears in no row of
        // flagCases, so a leftover value cannot pass for an expected one.
        glCullFace(GL_FRONT_AND_BACK);
        glDisable(GL_DEPTH_TEST);
        glDepthFunc(GL_GREATER);
        glDepthMask(GL_FALSE);
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_NEVER, 0.5f);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA_SATURATE, GL_CONSTANT_COLOR);
        glShadeModel(GL_FLAT);
        // Has to come after the direct GL calls above. If the helper still relied on what it last
        // recorded, it could skip a call whose value seems current, and the poison would reach the
        // checks.
        forgetGLState();
    }
};

// One word with the whole state it must give, not just what its bits change, so a bit that
// disturbs an unrelated setting fails too.
struct FlagCase {
    RenderFlags flags;
    bool cull;
    GLenum cullFace; // checked only when culling is on
    bool depthTest;
    // Follows the blend and not the depth bits: GL_LESS in the rows without a blend, GL_LEQUAL in
    // those with one. LEQUAL lets a blended pass draw over geometry of exactly the same depth.
    GLenum depthFunc;
    GLboolean depthMask;
    // True only where alpha blending wins the precedence. 0x2000 and 0x40002000 have it, while
    // 0x3000 resolves to multiply and does not.
    bool alphaTest;
    bool blend;
    GLenum source, destination; // checked only when blending is on
    GLenum shadeModel;
};

constexpr GLenum S = GL_SMOOTH;
// GL_NONE and GL_ZERO are both 0, so the value cannot mark a factor as skipped. The cull and blend
// columns decide what is compared, and GL_ZERO in a blending row is a real expectation.
constexpr GLenum X = GL_NONE; // not checked

// The first row is the baseline, and the single-bit rows show what each bit changes from it.
// Combined words add up: 0x540 is 0x40 (no culling), 0x100 (no depth test or writes) and 0x400
// (add). 0x8F93403F shares no bit with the single-bit rows that change state, so it must equal the
// baseline.
const FlagCase flagCases[] = {
    {0x00000000, true, GL_BACK, true, GL_LESS, GL_TRUE, false, false, X, X, S},
    {0x00000040, false, X, true, GL_LESS, GL_TRUE, false, false, X, X, S},
    {0x00000080, true, GL_FRONT, true, GL_LESS, GL_TRUE, false, false, X, X, S},
    {0x000000C0, false, X, true, GL_LESS, GL_TRUE, false, false, X, X, S}, // no-cull wins over cull-front
    {0x00000100, true, GL_BACK, false, GL_LESS, GL_FALSE, false, false, X, X, S},
    {0x00000200, true, GL_BACK, true, GL_LESS, GL_FALSE, false, false, X, X, S},
    {0x00000300, true, GL_BACK, false, GL_LESS, GL_FALSE, false, false, X, X, S}, // as no-depth-test alone
    {0x00000400, true, GL_BACK, true, GL_LEQUAL, GL_TRUE, false, true, GL_ONE, GL_ONE, S},
    {0x00000800, true, GL_BACK, true, GL_LEQUAL, GL_TRUE, false, true, GL_ZERO, GL_ONE_MINUS_SRC_COLOR, S},
    {0x00080000, true, GL_BACK, true, GL_LEQUAL, GL_TRUE, false, true, GL_ONE_MINUS_DST_COLOR, GL_ZERO, S},
    {0x00001000, true, GL_BACK, true, GL_LEQUAL, GL_TRUE, false, true, GL_ZERO, GL_SRC_COLOR, S},
    {0x00002000, true, GL_BACK, true, GL_LEQUAL, GL_TRUE, true, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, S},
    {0x40000000, true, GL_BACK, true, GL_LEQUAL, GL_TRUE, false, true, GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA, S},
    {0x20000000, true, GL_BACK, true, GL_LEQUAL, GL_TRUE, false, true, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, S},
    {0x00040000, true, GL_BACK, true, GL_LEQUAL, GL_TRUE, false, true, GL_ONE, GL_ONE_MINUS_SRC_COLOR, S},
    {0x10000000, true, GL_BACK, true, GL_LEQUAL, GL_TRUE, false, true, GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR,
     S},
    // Blend precedence, each pair of neighbours in the order: add, multiply-inverse, invert,
    // multiply, alpha, inverse destination alpha, destination alpha, screen, exclude.
    // Add beats alpha, so 0x2400 has no alpha test.
    {0x00002400, true, GL_BACK, true, GL_LEQUAL, GL_TRUE, false, true, GL_ONE, GL_ONE, S},
    {0x00000C00, true, GL_BACK, true, GL_LEQUAL, GL_TRUE, false, true, GL_ONE, GL_ONE, S},
    {0x00080800, true, GL_BACK, true, GL_LEQUAL, GL_TRUE, false, true, GL_ZERO, GL_ONE_MINUS_SRC_COLOR, S},
    {0x00081000, true, GL_BACK, true, GL_LEQUAL, GL_TRUE, false, true, GL_ONE_MINUS_DST_COLOR, GL_ZERO, S},
    {0x00003000, true, GL_BACK, true, GL_LEQUAL, GL_TRUE, false, true, GL_ZERO, GL_SRC_COLOR, S},
    {0x40002000, true, GL_BACK, true, GL_LEQUAL, GL_TRUE, true, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, S},
    {0x60000000, true, GL_BACK, true, GL_LEQUAL, GL_TRUE, false, true, GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA, S},
    {0x20040000, true, GL_BACK, true, GL_LEQUAL, GL_TRUE, false, true, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, S},
    {0x10040000, true, GL_BACK, true, GL_LEQUAL, GL_TRUE, false, true, GL_ONE, GL_ONE_MINUS_SRC_COLOR, S},
    // A blend mode sets LEQUAL even with the depth test off.
    {0x00000540, false, X, false, GL_LEQUAL, GL_FALSE, false, true, GL_ONE, GL_ONE, S},
    {0x00008000, true, GL_BACK, true, GL_LESS, GL_TRUE, false, false, X, X, GL_FLAT},
    // Bits of other groups, and the bit outside every mask, change nothing.
    {TF_CLAMP | MF_NORMAL_COLOURS, true, GL_BACK, true, GL_LESS, GL_TRUE, false, false, X, X, S},
    {0x00004000, true, GL_BACK, true, GL_LESS, GL_TRUE, false, false, X, X, S},
    {0x8F93403F, true, GL_BACK, true, GL_LESS, GL_TRUE, false, false, X, X, S},
};

TEST_F(Flags, WordSetsTheWholeRenderStateWhateverCameBefore)
{
    for (const FlagCase& c : flagCases) {
        // All rows share the assertions below, so the trace is what names the failing word.
        SCOPED_TRACE(::testing::Message() << "flags 0x" << std::hex << c.flags);
        poisonState();
        applyRenderFlags(c.flags);
        EXPECT_EQ(glEnabled(GL_CULL_FACE), c.cull);
        if (c.cull) {
            EXPECT_EQ(glInteger(GL_CULL_FACE_MODE), GLint(c.cullFace));
        }
        EXPECT_EQ(glEnabled(GL_DEPTH_TEST), c.depthTest);
        EXPECT_EQ(glInteger(GL_DEPTH_FUNC), GLint(c.depthFunc));
        EXPECT_EQ(glBoolean(GL_DEPTH_WRITEMASK), c.depthMask);
        EXPECT_EQ(glEnabled(GL_ALPHA_TEST), c.alphaTest);
        if (c.alphaTest) {
            EXPECT_EQ(glInteger(GL_ALPHA_TEST_FUNC), GL_GREATER);
            // Starting at -1 makes a query that writes nothing fail instead of passing as 0.
            GLfloat reference = -1.0f;
            glGetFloatv(GL_ALPHA_TEST_REF, &reference);
            EXPECT_EQ(reference, 0.0f);
        }
        EXPECT_EQ(glEnabled(GL_BLEND), c.blend);
        if (c.blend) {
            EXPECT_EQ(glInteger(GL_BLEND_SRC), GLint(c.source));
            EXPECT_EQ(glInteger(GL_BLEND_DST), GLint(c.destination));
        }
        EXPECT_EQ(glInteger(GL_SHADE_MODEL), GLint(c.shadeModel));
        // Stencil is not poisoned, because a word never switches it off. A row that switched it on
        // would fail here and in the rows after it.
        EXPECT_FALSE(glEnabled(GL_STENCIL_TEST));
    }
    expectNoGLError();
}

TEST_F(Flags, StencilIsOnlyEverSwitchedOn)
{
    glDisable(GL_STENCIL_TEST);
    // Function, reference and mask all differ from what the stencil bit sets, so both an untouched
    // and a replaced state can be recognised.
    glStencilFunc(GL_NEVER, 7, 0x0F);
    applyRenderFlags(0);
    EXPECT_FALSE(glEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(glInteger(GL_STENCIL_FUNC), GL_NEVER) << "a word without the bit leaves the stencil alone";

    applyRenderFlags(RF_STENCIL_DEC | RF_BLEND_ADD);
    EXPECT_TRUE(glEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(glInteger(GL_STENCIL_FUNC), GL_ALWAYS);
    // The test pbuffer may have no stencil bits, and GL reports the reference clamped to
    // them; the full 32-bit mask only fits a 64-bit query.
    const GLint stencilBits = glInteger(GL_STENCIL_BITS);
    EXPECT_EQ(glInteger(GL_STENCIL_REF), stencilBits > 0 ? 1 : 0);
    auto getInteger64 = reinterpret_cast<PFNGLGETINTEGER64VPROC>(plixGetProcAddress("glGetInteger64v"));
    // The entry point is looked up at run time, so the test stops here rather than call through a
    // null pointer.
    ASSERT_NE(getInteger64, nullptr);
    GLint64 mask = 0;
    getInteger64(GL_STENCIL_VALUE_MASK, &mask);
    EXPECT_EQ(mask, GLint64(0xFFFFFFFF));
    EXPECT_EQ(glInteger(GL_STENCIL_FAIL), GL_KEEP);
    EXPECT_EQ(glInteger(GL_STENCIL_PASS_DEPTH_FAIL), GL_KEEP);
    // With GL_ALWAYS the stencil rejects nothing. It only counts down where a fragment also passes
    // the depth test.
    EXPECT_EQ(glInteger(GL_STENCIL_PASS_DEPTH_PASS), GL_DECR);

    applyRenderFlags(0);
    EXPECT_TRUE(glEnabled(GL_STENCIL_TEST)) << "stays on until the frame reset";
    resetFrameState(nullptr);
    EXPECT_FALSE(glEnabled(GL_STENCIL_TEST));
}

// Alpha blending discards fragments of alpha exactly 0, so they leave no depth behind.
TEST_F(Flags, AlphaBlendDiscardsOnlyZeroAlpha)
{
    struct Case {
        float alpha;
        bool writesDepth;
    };
    // The test is alpha greater than 0, so 0 fails and 1/255, the smallest step of an 8-bit
    // channel, passes. A discarded quad leaves the cleared depth of exactly 1, a drawn one leaves
    // about 0.5.
    for (const Case c : {Case{0.0f, false}, Case{1.0f / 255.0f, true}, Case{1.0f, true}}) {
        glClearDepth(1.0);
        glClear(GL_DEPTH_BUFFER_BIT);
        drawColourQuad(1.0f, 1.0f, 1.0f, c.alpha, RF_BLEND_ALPHA);
        GLfloat depth = -1.0f;
        glReadPixels(512, 384, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        if (c.writesDepth)
            EXPECT_NEAR(depth, 0.5f, 0.001f) << "alpha " << c.alpha;
        else
            EXPECT_EQ(depth, 1.0f) << "alpha " << c.alpha;
    }
}

TEST_F(Flags, DisablingUnitsAndArraysLeavesUnitZeroSelected)
{
    // GL keeps two unit selectors: glEnable follows the active one, the coordinate array follows
    // the client one. Both have to move to reach every unit.
    for (int unit = 0; unit < 4; ++unit) {
        glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        glEnable(GL_TEXTURE_2D);
        glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // Leaves the selectors on two different units, neither of them 0, so finding both at 0 later
    // proves they were reset.
    glActiveTextureARB(GL_TEXTURE2_ARB);
    glClientActiveTextureARB(GL_TEXTURE3_ARB);

    disableTextureUnits();
    disableClientArrays();

    EXPECT_EQ(glInteger(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
    EXPECT_EQ(glInteger(GL_CLIENT_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
    EXPECT_FALSE(glEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glEnabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(glEnabled(GL_COLOR_ARRAY));
    // This loop moves both selectors itself, so the checks on them must come first.
    for (int unit = 0; unit < 4; ++unit) {
        glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
        EXPECT_FALSE(glEnabled(GL_TEXTURE_2D)) << "unit " << unit;
        EXPECT_FALSE(glEnabled(GL_TEXTURE_COORD_ARRAY)) << "unit " << unit;
    }
}

TEST_F(Flags, Setup2DIsSmoothUntexturedOrthographic)
{
    glEnable(GL_LIGHTING);
    glEnable(GL_FOG);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_Q);
    glEnable(GL_AUTO_NORMAL);
    // The flat bit is passed on purpose and must be overruled, while the blend bit must be kept.
    // Culling and depth test go off although the word asks for neither.
    setup2D(RF_FLAT | RF_BLEND_ADD);

    EXPECT_EQ(glInteger(GL_SHADE_MODEL), GL_SMOOTH);
    EXPECT_FALSE(glEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glEnabled(GL_BLEND));
    for (GLenum cap :
         {GL_LIGHTING, GL_FOG, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q, GL_AUTO_NORMAL})
        EXPECT_FALSE(glEnabled(cap)) << "cap 0x" << std::hex << cap;
    // A width of 1024 times 0.5625 gives 576 rows, and the 192 left of 768 split into two bars of
    // 96.
    EXPECT_EQ(glViewportBox(), (ViewportBox{0, 96, 1024, 576}));
    EXPECT_EQ(glInteger(GL_MATRIX_MODE), GL_MODELVIEW);
    // Near 1 and far -1 give a z scale of -2 / (-1 - 1) = 1 and no offset. Indices 0, 5, 10 and 15
    // are the diagonal, the ones divisible by 5.
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // Ortho(-1, 1, -1, 1, 1, -1) is the identity: z passes through unchanged.
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(projection[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
}

TEST_F(Flags, ClearOnlyIsRecognisedByIdentity)
{
    // A separate object, so its address differs from clearOnly. It must give opaque black, where
    // clearOnly leaves alpha at 0 as well.
    const Colour sameValues = {0.0f, 0.0f, 0.0f, 1.0f};
    // Scaled by 255 the channels are 51, 102, 153 and 255, which is 0x336699FF.
    const Colour tint = {0.2f, 0.4f, 0.6f, 1.0f};
    struct Case {
        const Colour* colour;
        uint32_t picture;
    };
    for (const Case c : {Case{&clearOnly, 0x00000000u}, Case{&sameValues, 0x000000FFu}, Case{&tint, 0x336699FFu},
                         Case{nullptr, 0x00000000u}}) {
        // White matches no expected pixel, so an area clearFrame misses is noticed.
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        clearFrame(c.colour);
        EXPECT_EQ(pixel(512, 384), c.picture);
        EXPECT_EQ(pixel(0, 96), c.picture) << "lowest row of the picture area";
        EXPECT_EQ(pixel(1023, 671), c.picture) << "highest row of the picture area";
        EXPECT_EQ(pixel(0, 95), 0u) << "bars are blank";
        EXPECT_EQ(pixel(1023, 672), 0u) << "bars are blank";
    }
}

TEST_F(Flags, FrameResetPutsTheDefaultStateBack)
{
    Texture target{0, 1.0f, 0.5625f, 1.0f, 1024, 1024, 0};
    currentTarget = &target;
    glFrontFace(GL_CW);
    // The same list is checked after the reset, so a capability added here belongs there too.
    for (GLenum cap :
         {GL_LIGHTING, GL_BLEND, GL_FOG, GL_TEXTURE_GEN_S, GL_TEXTURE_2D, GL_COLOR_MATERIAL, GL_DITHER, GL_SCISSOR_TEST,
          GL_STENCIL_TEST, GL_LINE_STIPPLE, GL_COLOR_LOGIC_OP, GL_CLIP_PLANE3, GL_AUTO_NORMAL, GL_POLYGON_SMOOTH})
        glEnable(cap);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_NORMALIZE);
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_FALSE);
    // Colour material was enabled above, so in GL's default mode this colour also overwrites the
    // material. The diffuse check of 0.8 further down depends on that order.
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    glShadeModel(GL_FLAT);

    resetFrameState(nullptr);

    EXPECT_EQ(glInteger(GL_FRONT_FACE), GL_CCW);
    EXPECT_TRUE(glEnabled(GL_CULL_FACE));
    EXPECT_EQ(glInteger(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_TRUE(glEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(glInteger(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_TRUE(glEnabled(GL_NORMALIZE));
    // The test stays on but with GL_ALWAYS, so it discards nothing.
    EXPECT_TRUE(glEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(glInteger(GL_ALPHA_TEST_FUNC), GL_ALWAYS);
    EXPECT_EQ(glInteger(GL_SHADE_MODEL), GL_SMOOTH);
    EXPECT_EQ(glInteger(GL_PERSPECTIVE_CORRECTION_HINT), GL_NICEST);
    for (GLenum cap :
         {GL_LIGHTING, GL_BLEND, GL_FOG, GL_TEXTURE_GEN_S, GL_TEXTURE_2D, GL_COLOR_MATERIAL, GL_DITHER, GL_SCISSOR_TEST,
          GL_STENCIL_TEST, GL_LINE_STIPPLE, GL_COLOR_LOGIC_OP, GL_CLIP_PLANE3, GL_AUTO_NORMAL, GL_POLYGON_SMOOTH})
        EXPECT_FALSE(glEnabled(cap)) << "cap 0x" << std::hex << cap;
    EXPECT_EQ(glBoolean(GL_DEPTH_WRITEMASK), GL_TRUE);
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    // Only white is expected, adding up to 4; the colour set before the reset adds up to 1.
    EXPECT_EQ(colour[0] + colour[1] + colour[2] + colour[3], 4.0f);
    GLfloat diffuse[4];
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[0], 0.8f);
    EXPECT_FLOAT_EQ(diffuse[3], 1.0f);
    EXPECT_EQ(currentTarget, nullptr);
    expectNoGLError();

    // The reset leaves GL_LEQUAL, where word 0 means GL_LESS. The word must therefore still take
    // effect right after a reset, whatever was applied before it.
    applyRenderFlags(0);
    EXPECT_EQ(glInteger(GL_DEPTH_FUNC), GL_LESS);
}

// Multisampling is switched on only when asked for, never off; a record also clears.
TEST_F(Flags, FrameResetMultisampleAndClear)
{
    const Colour tint = {0.2f, 0.4f, 0.6f, 1.0f};
    for (int setting : {0, 1}) {
        antiAlias = setting;
        // GL starts with multisampling enabled, so it is turned off for both settings; with 0 it
        // must stay off.
        glDisable(GL_MULTISAMPLE_ARB);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        resetFrameState(&tint);
        EXPECT_EQ(glEnabled(GL_MULTISAMPLE_ARB), setting == 1);
        EXPECT_EQ(pixel(512, 384), 0x336699FFu);
        EXPECT_EQ(pixel(512, 20), 0u);
    }
}

// The scene reset clears in the caller's target area, then forgets the target.
TEST_F(Flags, SceneResetFillsTheTargetAreaThenForgetsIt)
{
    // 256 times 0.5625 is 144, so the filled area is columns 0 to 255 and rows 0 to 143, starting
    // in the corner without bars.
    Texture level{0, 1.0f, 0.5625f, 1.0f, 256, 256, 0};
    currentTarget = &level;
    glEnable(GL_LIGHTING);
    glEnable(GL_FOG);
    // Texturing is switched per unit, so the reset has to reach unit 1 even though unit 0 is
    // selected when it is called.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    const Colour tint = {0.2f, 0.4f, 0.6f, 1.0f};

    resetSceneState(&tint);

    EXPECT_EQ(pixel(0, 0), 0x336699FFu);
    EXPECT_EQ(pixel(255, 143), 0x336699FFu);
    EXPECT_EQ(pixel(256, 10), 0u);
    EXPECT_EQ(pixel(10, 144), 0u);
    EXPECT_EQ(currentTarget, nullptr);
    EXPECT_FALSE(glEnabled(GL_LIGHTING));
    EXPECT_FALSE(glEnabled(GL_FOG));
    glActiveTextureARB(GL_TEXTURE1_ARB);
    EXPECT_FALSE(glEnabled(GL_TEXTURE_2D));
    glActiveTextureARB(GL_TEXTURE0_ARB);
    EXPECT_EQ(glInteger(GL_DEPTH_FUNC), GL_LESS);

    // With the target forgotten, the viewport is the screen's picture area again and not 256 by
    // 144.
    setup2D(0);
    EXPECT_EQ(glViewportBox(), (ViewportBox{0, 96, 1024, 576}));
}

} // namespace

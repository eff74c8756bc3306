// Binding: the filter table, wrapping, coordinate generation, the texture environment,
// the unit discipline and the texture matrix, read back from a real context.
#include "engine/base/fatal.h"
#include "engine/base/gl.h"
#include "engine/graphics/texture/texture.h"
#include "tests/gl_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

// While an object of this type lives, a fatal message is recorded and the caller goes on. The
// destructor also runs when a failed assertion leaves the test early, so the variable does not
// reach later tests that expect an exit. It removes the variable and does not bring back an
// earlier value.
struct DeveloperVariable {
    DeveloperVariable() { setenv("FUCK_PLIX", "1", 1); }
    ~DeveloperVariable() { unsetenv("FUCK_PLIX"); }
};

class Bind : public GLTest
{
  protected:
    // A 4 x 4 texture with a full mip chain, made without the engine's creators so these
    // tests depend on binding alone.
    Texture makeTexture(uint32_t mode, float scaleS = 1.0f, float scaleT = 1.0f, float scaleR = 1.0f)
    {
        // Zero-initialised, so a field not set below is zero.
        Texture texture{};
        glGenTextures(1, &texture.name);
        glBindTexture(GL_TEXTURE_2D, texture.name);
        // Sized for the largest level, 4 x 4 texels of 4 bytes. The smaller levels read only its
        // beginning.
        const uint8_t texels[4 * 4 * 4] = {};
        // Runs for sizes 4, 2 and 1 as levels 0, 1 and 2, then ends because 1 / 2 is 0. The chain
        // has to reach 1 x 1: with a level missing, the mipmap filters would find the texture
        // incomplete.
        for (int level = 0, size = 4; size >= 1; ++level, size /= 2)
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        // Leaves nothing bound, so a binding found later was made by bindTexture.
        glBindTexture(GL_TEXTURE_2D, 0);
        texture.width = 4;
        texture.height = 4;
        texture.scaleS = scaleS;
        texture.scaleT = scaleT;
        texture.scaleR = scaleR;
        texture.mode = mode;
        return texture;
    }

    // Reads the texture bound to the 2D target of the active unit, so the one to examine must be
    // bound first.
    static GLint texParameter(GLenum name)
    {
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        return value;
    }

    static GLint integer(GLenum name)
    {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }

    // GL returns the matrix of the active unit, so the unit is selected for the read and the
    // former one put back. Tests can then still check which unit the engine left active.
    static void textureMatrix(int unit, float out[16])
    {
        GLint active = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
        glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        glGetFloatv(GL_TEXTURE_MATRIX, out);
        glActiveTextureARB(static_cast<GLenum>(active));
    }

    // The 16 values are in GL's column order: the scales are elements 0, 5 and 10, the
    // translations elements 12, 13 and 14.
    static void expectMatrix(int unit, const float (&expected)[16])
    {
        float m[16];
        textureMatrix(unit, m);
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(m[i], expected[i]) << "unit " << unit << " element " << i;
    }
};

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// One row: the flags given to the bind, the mode stored in the texture, and the filters they must
// lead to together. The one wrap value is expected in both directions.
struct FilterCase {
    RenderFlags bindFlags;
    uint32_t mode;
    GLint minification;
    GLint magnification;
    GLint wrap;
};

TEST_F(Bind, FilterAndWrapFollowTheTextureBitsOfFlagsAndMode)
{
    // TF_NO_MIPMAP outranks TF_MIPMAP_ALT, so rows with both expect a plain filter. TF_MIPMAP_ALT
    // works in opposite directions: alone it goes from the nearest mipmap level to blending two
    // levels, and with TF_NEAREST it goes from blending to the nearest level.
    const FilterCase cases[] = {
        {0, 0, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT},
        {TF_MIPMAP_ALT, 0, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT},
        {TF_NO_MIPMAP, 0, GL_LINEAR, GL_LINEAR, GL_REPEAT},
        {TF_NO_MIPMAP | TF_MIPMAP_ALT, 0, GL_LINEAR, GL_LINEAR, GL_REPEAT},
        {TF_NEAREST, 0, GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST, GL_REPEAT},
        {TF_NEAREST | TF_MIPMAP_ALT, 0, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, GL_REPEAT},
        {TF_NEAREST | TF_NO_MIPMAP, 0, GL_NEAREST, GL_NEAREST, GL_REPEAT},
        {TF_NEAREST | TF_NO_MIPMAP | TF_MIPMAP_ALT, 0, GL_NEAREST, GL_NEAREST, GL_REPEAT},
        // The texture's own mode joins every bind: no mipmap filter for a TF_NO_MIPMAP texture.
        {0, TF_NO_MIPMAP, GL_LINEAR, GL_LINEAR, GL_REPEAT},
        {TF_NEAREST | TF_MIPMAP_ALT, TF_NO_MIPMAP, GL_NEAREST, GL_NEAREST, GL_REPEAT},
        {TF_CLAMP, 0, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_CLAMP},
        {TF_NEAREST | TF_CLAMP, TF_NO_MIPMAP, GL_NEAREST, GL_NEAREST, GL_CLAMP},
        // Every bit outside the texture group together changes nothing.
        {~TEXTURE_MODE_MASK, 0, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT},
        {RF_BLEND_ALPHA | RF_NO_CULL, 0, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.bindFlags << " mode 0x" << c.mode);
        // A fresh texture each time, and one bound with opposite settings first, so
        // nothing carries over from GL's defaults or from an earlier bind.
        Texture texture = makeTexture(c.mode);
        bindTexture(&texture, TF_NEAREST | TF_CLAMP);
        bindTexture(&texture, c.bindFlags);
        EXPECT_EQ(texParameter(GL_TEXTURE_MIN_FILTER), c.minification);
        EXPECT_EQ(texParameter(GL_TEXTURE_MAG_FILTER), c.magnification);
        EXPECT_EQ(texParameter(GL_TEXTURE_WRAP_S), c.wrap);
        EXPECT_EQ(texParameter(GL_TEXTURE_WRAP_T), c.wrap);
    }
    // Some rows passed RF_BLEND_ALPHA. Blending is still off, so the bind leaves that bit to
    // others.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    expectNoGLError();
}

// Where no coordinate is generated, genMode is 0 and is not compared.
struct GenerationCase {
    RenderFlags bindFlags;
    uint32_t mode;
    bool s, t, r;
    GLint genMode; // of every enabled coordinate
};

// The combined rows fix the precedence: sphere before object, object before eye, eye before cube.
// The third coordinate is generated only where the cube bit wins, so TF_EYE_LINEAR | TF_CUBE_MAP
// expects two coordinates, not three.
TEST_F(Bind, CoordinateGenerationTakesTheFirstModeBitAndNeverLeaks)
{
    // In this order each row follows one that generated differently.
    const GenerationCase cases[] = {
        {TF_SPHERE_MAP, 0, true, true, false, GL_SPHERE_MAP},
        {0, 0, false, false, false, 0},
        {TF_OBJECT_LINEAR, 0, true, true, false, GL_OBJECT_LINEAR},
        {TF_SPHERE_MAP | TF_OBJECT_LINEAR, 0, true, true, false, GL_SPHERE_MAP},
        {TF_EYE_LINEAR, 0, true, true, false, GL_EYE_LINEAR},
        {TF_OBJECT_LINEAR | TF_EYE_LINEAR, 0, true, true, false, GL_OBJECT_LINEAR},
        {TF_CUBE_MAP, 0, true, true, true, GL_REFLECTION_MAP},
        {TF_EYE_LINEAR | TF_CUBE_MAP, 0, true, true, false, GL_EYE_LINEAR},
        {0, TF_CUBE_MAP, true, true, true, GL_REFLECTION_MAP},
        {RF_BLEND_ALPHA, 0, false, false, false, 0},
    };
    Texture plain = makeTexture(0);
    Texture cube = makeTexture(TF_CUBE_MAP);
    for (const GenerationCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.bindFlags << " mode 0x" << c.mode);
        // Switched on before each bind, so the later check shows that the bind itself turns the
        // fourth coordinate off.
        glEnable(GL_TEXTURE_GEN_Q);
        // TF_CUBE_MAP is the only nonzero mode in the table, so two textures serve all rows.
        const Texture& texture = c.mode ? cube : plain;
        bindTexture(&texture, c.bindFlags);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_GEN_S), c.s);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_GEN_T), c.t);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_GEN_R), c.r);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_Q));
        const GLenum coords[3] = {GL_S, GL_T, GL_R};
        const bool on[3] = {c.s, c.t, c.r};
        for (int i = 0; i < 3; ++i) {
            // The mode of a disabled coordinate may be left from an earlier row and has no effect,
            // so it is not compared.
            if (!on[i])
                continue;
            GLint mode = 0;
            glGetTexGeniv(coords[i], GL_TEXTURE_GEN_MODE, &mode);
            EXPECT_EQ(mode, c.genMode) << "coordinate " << i;
        }
        // The cube bit never makes a cube-map texture: the 2D target holds the texture.
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_EQ(static_cast<GLuint>(integer(GL_TEXTURE_BINDING_2D)), texture.name);
    }
    expectNoGLError();
}

TEST_F(Bind, ObjectLinearPlanesTakeXAndZ)
{
    Texture texture = makeTexture(0);
    // Differs from both expected planes in every component, so a plane the bind did not write
    // shows up.
    const GLfloat other[4] = {5, 6, 7, 8};
    glTexGenfv(GL_S, GL_OBJECT_PLANE, other);
    glTexGenfv(GL_T, GL_OBJECT_PLANE, other);
    bindTexture(&texture, TF_OBJECT_LINEAR);
    GLfloat s[4], t[4];
    glGetTexGenfv(GL_S, GL_OBJECT_PLANE, s);
    glGetTexGenfv(GL_T, GL_OBJECT_PLANE, t);
    // The planes make s the object's x and t its z, with y ignored: a vertex at (3, 9, 2) gets the
    // coordinates (3, 2).
    const GLfloat expectS[4] = {1, 0, 0, 0};
    const GLfloat expectT[4] = {0, 0, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s[i], expectS[i]);
        EXPECT_EQ(t[i], expectT[i]);
    }
}

TEST_F(Bind, OnlyUnitZeroIsTexturedAndTheEnvironmentModulatesWithWhite)
{
    // Sets up the opposite of what the bind must leave: all four units textured, and on unit 0
    // also 1D texturing, GL_REPLACE and a red environment colour.
    for (int unit = 0; unit < 4; ++unit) {
        glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        glEnable(GL_TEXTURE_2D);
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_1D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    const GLfloat red[4] = {1, 0, 0, 0};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, red);
    // Unit 2 and the projection matrix are current when the bind starts, so unit 0 and
    // GL_MODELVIEW afterwards are its own work. The texture below is also made on unit 2, which
    // keeps unit 0's binding untouched until then.
    glActiveTextureARB(GL_TEXTURE2_ARB);
    glMatrixMode(GL_PROJECTION);

    Texture texture = makeTexture(0);
    bindTexture(&texture, 0);

    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
    EXPECT_EQ(integer(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_1D));
    EXPECT_EQ(static_cast<GLuint>(integer(GL_TEXTURE_BINDING_2D)), texture.name);
    GLint envMode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
    EXPECT_EQ(envMode, GL_MODULATE);
    GLfloat envColour[4];
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, envColour);
    for (float channel : envColour)
        EXPECT_EQ(channel, 1.0f);
    // Comes after the check of the active unit, because the loop changes it.
    for (int unit = 1; unit < 4; ++unit) {
        glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "unit " << unit;
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

TEST_F(Bind, TextureMatrixIsTheRecordScaleThenTheCallersScalesAndTranslations)
{
    Texture texture = makeTexture(0, 0.625f, 0.9375f, 1.0f);
    bindTexture(&texture, 0);
    expectMatrix(0, {0.625f, 0, 0, 0, 0, 0.9375f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});

    // Later factors act first on the coordinate: translate, then scale, then the record.
    glMatrixMode(GL_PROJECTION);
    // The projection matrix is current before this call, so the check below shows that the helpers
    // put the matrix mode back.
    scaleTextureMatrix(0, 2.0f, 3.0f, 1.0f);
    translateTextureMatrix(0, 0.25f, 0.5f, 0.0f);
    EXPECT_EQ(integer(GL_MATRIX_MODE), GL_PROJECTION);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
    // The scales are 0.625 * 2 = 1.25 and 0.9375 * 3 = 2.8125. The translations pass through them:
    // 1.25 * 0.25 = 0.3125 and 2.8125 * 0.5 = 1.40625. In the other order the translations would
    // stay 0.25 and 0.5.
    expectMatrix(0, {1.25f, 0, 0, 0, 0, 2.8125f, 0, 0, 0, 0, 1, 0, 0.3125f, 1.40625f, 0, 1});

    // Another unit's matrix changes alone, and unit 0 is active again afterwards.
    scaleTextureMatrix(2, 4.0f, 4.0f, 4.0f);
    // Unit 2 had the identity, so its matrix is now the bare scale, without a record's scale in
    // front.
    expectMatrix(2, {4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1});
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);

    // The next bind starts over from the record's scale.
    bindTexture(&texture, 0);
    expectMatrix(0, {0.625f, 0, 0, 0, 0, 0.9375f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    expectNoGLError();
}

TEST_F(Bind, UnitsOutsideZeroToThreeMultiplyNothing)
{
    glActiveTextureARB(GL_TEXTURE3_ARB);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // The nearest values on either side of the range 0 to 3.
    for (int unit : {4, -1}) {
        glActiveTextureARB(GL_TEXTURE2_ARB);
        glMatrixMode(GL_PROJECTION);
        scaleTextureMatrix(unit, 9.0f, 9.0f, 9.0f);
        translateTextureMatrix(unit, 9.0f, 9.0f, 9.0f);
        // Even a refused unit leaves unit 0 active, though unit 2 was active before the calls,
        // while the matrix mode is kept.
        EXPECT_EQ(integer(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
        EXPECT_EQ(integer(GL_MATRIX_MODE), GL_PROJECTION);
        // All four units are read, so a factor that landed on a neighbouring unit would be found.
        for (int u = 0; u < 4; ++u)
            expectMatrix(u, kIdentity);
    }
    expectNoGLError();
}

TEST(BindNull, EndsTheProgramWithItsMessage)
{
    // This style runs the test binary again for the child instead of continuing in a fork, which
    // is unreliable once threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    unsetenv("FUCK_PLIX");
    // The word "error" is expected twice: once from the prefix of fatal messages and once from the
    // message itself.
    EXPECT_EXIT(bindTexture(nullptr, 0), testing::ExitedWithCode(1), "VOXA: Ombravel: error: error: NULL texture");
}

TEST_F(Bind, NullTextureReturnsUnderTheDeveloperVariableWithoutTouchingGL)
{
    DeveloperVariable set;
    Texture texture = makeTexture(0);
    bindTexture(&texture, 0);
    // A marker: a bind that does its work leaves GL_MODELVIEW, so finding GL_PROJECTION afterwards
    // shows that the null call returned before changing any state.
    glMatrixMode(GL_PROJECTION);
    bindTexture(nullptr, 0);
    EXPECT_STREQ(lastMessage.text, "error: NULL texture");
    EXPECT_EQ(static_cast<GLuint>(integer(GL_TEXTURE_BINDING_2D)), texture.name);
    EXPECT_EQ(integer(GL_MATRIX_MODE), GL_PROJECTION);

    // The operations that bind first skip their work the same way.
    copyFrameToTarget(nullptr);
    uint8_t pixels[4] = {};
    uploadTextureImage(nullptr, pixels);
    EXPECT_STREQ(lastMessage.text, "error: NULL texture");
    expectNoGLError();
}

} // namespace

// Binding a Texture: unit 0 becomes the only textured unit, the word's texture bits set
// filtering, wrapping and coordinate generation, and the texture matrix takes the record's
// scale so that 0..1 coordinates address the used part of the storage.
#include "engine/graphics/texture/texture.h"

#include "engine/base/fatal.h"
#include "engine/base/gl.h"
#include "engine/graphics/render/gl_state.h"

#include <array>

namespace
{

constexpr GLfloat kTextureEnvColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Object-linear generation takes s from x and t from z of the object coordinates.
constexpr GLfloat kObjectPlaneS[4] = {1.0f, 0.0f, 0.0f, 0.0f};
constexpr GLfloat kObjectPlaneT[4] = {0.0f, 0.0f, 1.0f, 0.0f};

struct Filters {
    GLint minification;
    GLint magnification;
};

// Indexed by TF_NEAREST * 4 + TF_NO_MIPMAP * 2 + TF_MIPMAP_ALT. Note that the plain linear
// choice picks the nearest mip level and the "alternative" blends two; for nearest
// filtering it is the other way round.
constexpr std::array<Filters, 8> kFilterTable = {{
    {GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR},
    {GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
    {GL_LINEAR, GL_LINEAR},
    {GL_LINEAR, GL_LINEAR},
    {GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST},
    {GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST},
    {GL_NEAREST, GL_NEAREST},
    {GL_NEAREST, GL_NEAREST},
}};

void setGeneration(bool s, bool t, bool r, GLint mode)
{
    const GLenum caps[3] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R};
    const GLenum coords[3] = {GL_S, GL_T, GL_R};
    const bool on[3] = {s, t, r};
    for (int i = 0; i < 3; ++i) {
        if (on[i]) {
            enableCap(caps[i]);
            glTexGeni(coords[i], GL_TEXTURE_GEN_MODE, mode);
        } else {
            disableCap(caps[i]);
        }
    }
    disableCap(GL_TEXTURE_GEN_Q);
}

// Runs op on the texture matrix of the given unit, then leaves unit 0 active and the
// matrix mode as it was. Units outside 0..3 get nothing multiplied.
template <typename Op> void onTextureMatrix(int unit, Op op)
{
    GLint savedMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &savedMode);
    glMatrixMode(GL_TEXTURE);
    if (unit >= 0 && unit <= 3) {
        glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        op();
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glMatrixMode(static_cast<GLenum>(savedMode));
}

} // namespace

void setTextureParameters(RenderFlags flags)
{
    flags &= TEXTURE_MODE_MASK;

    const int index =
        ((flags & TF_NEAREST) ? 4 : 0) + ((flags & TF_NO_MIPMAP) ? 2 : 0) + ((flags & TF_MIPMAP_ALT) ? 1 : 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, kFilterTable[index].minification);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, kFilterTable[index].magnification);

    const GLint wrap = (flags & TF_CLAMP) ? GL_CLAMP : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);

    // The first generation bit in this order wins.
    if (flags & TF_SPHERE_MAP) {
        setGeneration(true, true, false, GL_SPHERE_MAP);
    } else if (flags & TF_OBJECT_LINEAR) {
        setGeneration(true, true, false, GL_OBJECT_LINEAR);
        glTexGenfv(GL_S, GL_OBJECT_PLANE, kObjectPlaneS);
        glTexGenfv(GL_T, GL_OBJECT_PLANE, kObjectPlaneT);
    } else if (flags & TF_EYE_LINEAR) {
        // The eye planes are left at whatever GL holds.
        setGeneration(true, true, false, GL_EYE_LINEAR);
    } else if (flags & TF_CUBE_MAP) {
        // Only the reflection-map generation: the texture itself stays 2D.
        setGeneration(true, true, true, GL_REFLECTION_MAP);
    } else {
        setGeneration(false, false, false, 0);
    }
}

void bindTexture(const Texture* texture, RenderFlags flags)
{
    if (!texture) {
        plixFatal("error: NULL texture");
        return;
    }

    for (int unit = 3; unit >= 1; --unit) {
        glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        disableCap(GL_TEXTURE_2D);
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
    disableCap(GL_TEXTURE_1D);
    enableCap(GL_TEXTURE_2D);

    glBindTexture(GL_TEXTURE_2D, texture->name);
    setTextureParameters(flags | texture->mode);

    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, kTextureEnvColour);

    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScalef(texture->scaleS, texture->scaleT, texture->scaleR);
    glMatrixMode(GL_MODELVIEW);
}

void scaleTextureMatrix(int unit, float x, float y, float z)
{
    onTextureMatrix(unit, [&] { glScalef(x, y, z); });
}

void translateTextureMatrix(int unit, float x, float y, float z)
{
    onTextureMatrix(unit, [&] { glTranslatef(x, y, z); });
}

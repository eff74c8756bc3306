// The letterbox rule and everything that sets a viewport through it: the orthographic
// 2D set-up, perspective cameras, the state push and pop around overlays, the screen
// quads, linear fog and the loading bar shown while the assets are created.
#include "engine/graphics/render/viewport.h"

#include "engine/base/gl.h"
#include "engine/base/globals.h"
#include "engine/base/hooks.h"
#include "engine/graphics/render/gl_state.h"
#include "engine/graphics/render/quads.h"
#include "engine/graphics/texture/texture.h"

Texture* currentTarget = nullptr;
int loadingSteps = 0;

namespace
{

// GL_CURRENT, POINT, POLYGON, POLYGON_STIPPLE, PIXEL_MODE, LIGHTING, FOG, DEPTH_BUFFER,
// ACCUM_BUFFER, STENCIL_BUFFER, VIEWPORT, ENABLE, HINT, LIST and TEXTURE. Leaving out the
// colour-buffer group means blend factors, alpha function and colour mask set inside a
// push survive the pop, while the enables are restored.
constexpr GLbitfield kAllStateMask = 0x0006AFFB;

constexpr int kLoadingStepsFull = 18;

// Truncation toward zero of a product taken in extended precision, so that sizes such as
// 768 * 0.75 come out exact whatever the float factor's rounding does in between.
int truncProduct(long double a, long double b)
{
    return static_cast<int>(a * b);
}

} // namespace

Viewport currentViewport()
{
    if (currentTarget) {
        return {0, 0, truncProduct(currentTarget->width, currentTarget->scaleS),
                truncProduct(currentTarget->height, currentTarget->scaleT)};
    }
    const long double scale = aspectScale;
    const int y = static_cast<int>(static_cast<long double>(screenHeight) * (1.0L - scale) * 0.5L);
    return {0, y, screenWidth, static_cast<int>(pictureHeight())};
}

void applyViewport()
{
    const Viewport v = currentViewport();
    glViewport(v.x, v.y, v.width, v.height);
}

void setOrthoViewport()
{
    applyViewport();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // near 1, far -1: eye-space z goes unchanged into device depth, z = -1 is depth 0.
    glOrtho(-1.0, 1.0, -1.0, 1.0, 1.0, -1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void pushAllState()
{
    pushStateAttrib(kAllStateMask);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

void popAllState()
{
    popStateAttrib();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void drawScreenQuad()
{
    drawQuad(GL_QUADS, kScreenRect, kUnitRect, kCoordUnits01);
}

Camera defaultCamera(float distance)
{
    Camera camera{};
    camera.eye[2] = -distance;
    camera.up[1] = 1.0f;
    camera.shiftX = 0.0f;
    camera.shiftY = 0.0f;
    camera.zNear = 0.1f;
    camera.zFar = 1000.0f;
    camera.fovY = 90.0f;
    camera.roll = 0.0f;
    return camera;
}

void setPerspective(float fovY, float shiftX, float shiftY, float zNear, float zFar, float roll)
{
    applyViewport();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The shift comes before the perspective, so it moves the projected image as a whole.
    glTranslatef(shiftX, shiftY, 0.0f);
    // aspectRatio / aspectScale is 16:9 for every display choice: the picture is letterboxed.
    gluPerspective(fovY, aspectRatio / aspectScale, zNear, zFar);
    glRotatef(roll, 0.0f, 0.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void applyCamera(const Camera& camera)
{
    setPerspective(camera.fovY, camera.shiftX, camera.shiftY, camera.zNear, camera.zFar, camera.roll);
    gluLookAt(camera.eye[0], camera.eye[1], camera.eye[2], camera.centre[0], camera.centre[1], camera.centre[2],
              camera.up[0], camera.up[1], camera.up[2]);
}

void setLinearFog(const float colour[4], float start, float end)
{
    enableCap(GL_FOG);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_DENSITY, 1.0f);
    glFogfv(GL_FOG_COLOR, colour);
    glFogf(GL_FOG_START, start);
    glFogf(GL_FOG_END, end);
    glHint(GL_FOG_HINT, GL_DONT_CARE);
}

void drawLoadingStep()
{
    if (demoStarted != 0)
        return;

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    applyViewport();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(-1.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    setBlendFunc(GL_ONE, GL_ONE);
    disableCap(GL_BLEND);
    disableCap(GL_FOG);
    disableCap(GL_LIGHTING);
    disableCap(GL_TEXTURE_2D);
    // The bar is wound clockwise and the depth buffer holds whatever the last creation
    // left, so culling and the depth test must not decide whether it shows.
    disableCap(GL_CULL_FACE);
    disableCap(GL_DEPTH_TEST);

    // Step n shows n - 1 eighteenths: the first step is an empty bar. The rectangle's
    // bottom is given as its upper edge, which winds the corners clockwise.
    const float x = static_cast<float>(loadingSteps) / kLoadingStepsFull * 2.0f - 1.0f;
    drawQuad(GL_QUADS, {-1.0f, 0.05f, x, -0.05f}, kUnitRect, kNoCoordUnits);

    plixPresentFrame();
    ++loadingSteps;
}

void pathCamera(float x, const Splinept* postab, const Splinept* xtab, const Splinept* ytab, const Splinept* ztab,
                int32_t count)
{
    float axisX[3], axisY[3], axisZ[3], position[3];
    splinePoint(x, xtab, count, axisX);
    splinePoint(x, ytab, count, axisY);
    splinePoint(x, ztab, count, axisZ);
    splinePoint(x, postab, count, position);

    setPerspective(60.0f, 0.0f, 0.0f, 0.1f, 1000.0f, 0.0f);

    // Rows X, Y, Z as interpolated (not re-normalised); GL matrices are column-major.
    const GLfloat view[16] = {
        axisX[0], axisY[0], axisZ[0], 0.0f, //
        axisX[1], axisY[1], axisZ[1], 0.0f, //
        axisX[2], axisY[2], axisZ[2], 0.0f, //
        0.0f,     0.0f,     0.0f,     1.0f, //
    };
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(view);
    // The position table holds the negated camera position: view = R * (v + P).
    glTranslatef(position[0], position[1], position[2]);
}

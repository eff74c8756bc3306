// The black eyelid that scenes one and four lay over their picture: two strips shaped by a
// raised cosine leave an almond open in the middle, two quads close the sides. It works in
// the 2D view of the current target, so it is neither zoomed nor turned with the scene.
#include "demo/scenes.h"

#include "engine/base/gl.h"
#include "engine/base/mathx.h"
#include "engine/graphics/render/flags.h"
#include "engine/graphics/render/frame.h"

#include <cmath>

namespace
{

constexpr int kColumns = 64; // 65 column pairs per strip

// One lid: the lid's edge at P * edge (P is 0 at the corners of the eye, 1 in its middle),
// its far side at `far`, across x = -width .. width.
void drawLid(float edge, float far, float width)
{
    glBegin(GL_TRIANGLE_STRIP);
    for (int k = 0; k <= kColumns; ++k) {
        const float s = static_cast<float>(k) * 0.015625f;
        const float p = static_cast<float>(std::pow(std::cos(2.0 * PI_APPROX * s + PI_APPROX) * 0.5 + 0.5, 0.65));
        const float x = width * (2.0f * s - 1.0f);
        glVertex2f(x, p * edge);
        glVertex2f(x, far);
    }
    glEnd();
}

} // namespace

void drawEyelidMask(float openness, float width)
{
    setup2D(RF_NO_CULL | RF_NO_DEPTH_TEST); // resets the modelview
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);

    // A negative openness makes the two lids cross, which shuts the eye.
    drawLid(openness * width, 3.0f * width, width);
    drawLid(-openness * width, -3.0f * width, width);

    glBegin(GL_QUADS);
    glVertex2f(-2.0f, -3.0f);
    glVertex2f(-width, -3.0f);
    glVertex2f(-width, 3.0f);
    glVertex2f(-2.0f, 3.0f);
    glVertex2f(2.0f, -3.0f);
    glVertex2f(width, -3.0f);
    glVertex2f(width, 3.0f);
    glVertex2f(2.0f, 3.0f);
    glEnd();
}

// Scene two: the camera flies along its recorded path through 5000 grey boxes and beams
// inside the iris sphere, and the frame is redrawn as its edge outline. Nothing reacts to
// the music; the field is the same set every frame and only its sliding boxes move with t.
#include "demo/assets.h"
#include "demo/boxfield.h"
#include "demo/boxfield_path.h"
#include "demo/scenes.h"
#include "engine/base/gl.h"
#include "engine/base/mathx.h"
#include "engine/graphics/geometry/boxes.h"
#include "engine/graphics/geometry/mesh.h"
#include "engine/graphics/render/flags.h"
#include "engine/graphics/render/viewport.h"
#include "engine/graphics/texture/texture.h"

#include <algorithm>

namespace
{

constexpr float kPathLength = 9.0f; // blocks from the start of the path to its end
constexpr float kSphereRadius = 256.0f;
constexpr int kBoxBatch = 128;

// Rebuilt every frame, never read across frames.
float boxCentres[3 * kBoxFieldCount];
float boxHalfExtents[3 * kBoxFieldCount];

} // namespace

SceneOutline boxFieldScene(float t, float, const int*, int, Texture*)
{
    // The camera takes the fraction t / 9 of the recorded path.
    pathCamera(t / kPathLength, postab, xtab, ytab, ztab, pcnt);

    // The iris sphere around everything, added over whatever is there.
    glPushMatrix();
    glColor3f(1.0f, 1.0f, 1.0f);
    glScalef(kSphereRadius, kSphereRadius, kSphereRadius);
    glRotatef(180.0f, 1.0f, 0.0f, 0.0f);
    bindTexture(irisTexture, 0);
    drawMesh(sphereMesh, RF_BLEND_ADD | RF_NO_CULL);
    glPopMatrix();

    // The field. The path's view rows are a mirrored frame, so the outsides of the boxes
    // face away on screen: culling front faces keeps them.
    buildBoxField(t, boxCentres, boxHalfExtents);
    glColor4f(0.25f, 0.25f, 0.25f, 1.0f);
    disableTextureUnits();
    applyRenderFlags(RF_CULL_FRONT);
    for (int first = 0; first < kBoxFieldCount; first += kBoxBatch)
        drawBoxes(boxCentres + 3 * first, boxHalfExtents + 3 * first, std::min(kBoxBatch, kBoxFieldCount - first));

    // The outline replaces the whole frame, scene three's picture included.
    return {true, 1.5f, 0.1f};
}

// Where each kept table's draws start in a whole run. Every scene sets the shared generator
// to a seed of its own before it draws from it, so the state a table is filled from is
// fixed by what its frame draws before it, whatever the time and the frame rate:
// - the iris colours: the iris is the first scene of the first frame, and nothing draws
//   between loading and that frame, so they start where loading leaves the generator;
// - the particle spin tables: the first particle batch of a run is the sphere scene's
//   sparkles (from block 9), and the shell built just before them takes nine draws a
//   sparkle from its seed at every time, so they start where the shell ends;
// - the tree's tables: from their own seed;
// - the swarm's table: on its first frame (block 28) the box field draws first, into the
//   cross-fade's picture, and its layout takes the same draws from its seed at every time
//   (which boxes are beams follows from the draws alone), so it starts where the field ends;
// - the sine table draws nothing.
#include "demo/scene_tables.h"

#include "demo/boxfield.h"
#include "demo/scene_iris.h"
#include "demo/sphere_shell.h"
#include "demo/swarm.h"
#include "demo/tree_points.h"
#include "engine/base/mathx.h"
#include "engine/base/scratch.h"
#include "engine/graphics/geometry/particles.h"

namespace
{

// The generator's state after the sparkle shell, which is the same at every time.
uint32_t stateAfterShell()
{
    void* mark = tempmalloc(0);
    auto* positions = static_cast<float*>(tempmalloc(3 * kShellSparkles * sizeof(float)));
    auto* sizes = static_cast<float*>(tempmalloc(kShellSparkles * sizeof(float)));
    if (positions && sizes)
        buildSparkleShell(0.0f, 0.0f, positions, sizes);
    tmpfree(mark);
    return randomState;
}

// The generator's state after the box field's layout, which is the same at every time.
uint32_t stateAfterBoxField()
{
    void* mark = tempmalloc(0);
    auto* centres = static_cast<float*>(tempmalloc(3 * kBoxFieldCount * sizeof(float)));
    auto* halfExtents = static_cast<float*>(tempmalloc(3 * kBoxFieldCount * sizeof(float)));
    if (centres && halfExtents)
        buildBoxField(0.0f, centres, halfExtents);
    tmpfree(mark);
    return randomState;
}

} // namespace

void fillSceneTables()
{
    const uint32_t loaded = randomState;
    buildSineTable();
    fillIrisTables();
    randomState = stateAfterShell();
    makeSpinTables();
    makeTreeTables();
    randomState = stateAfterBoxField();
    fillSwarmTable();
    randomState = loaded;
}

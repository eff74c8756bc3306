// Releases a mesh built in a test. The engine never frees meshes (they live for the whole
// run); tests do, so the leak checker sees only real leaks.
#pragma once

#include "engine/graphics/geometry/mesh.h"

#include <cstdlib>

// ownsInputs: the arrays were allocated by the generator (box, sphere), not by the test.
inline void releaseMesh(Mesh* mesh, const float* givenTexCoords, const float* givenColours, bool ownsInputs)
{
    std::free(mesh->normals);
    if (mesh->texCoords != givenTexCoords || ownsInputs)
        std::free(const_cast<float*>(mesh->texCoords));
    if (mesh->colours != givenColours)
        std::free(const_cast<float*>(mesh->colours));
    if (ownsInputs) {
        std::free(const_cast<float*>(mesh->positions));
        std::free(const_cast<int32_t*>(mesh->triangles));
    }
    std::free(mesh);
}

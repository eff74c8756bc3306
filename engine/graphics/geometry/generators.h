// The demo's solid shapes made in code: a textured box, a textured latitude-longitude
// sphere (both built into meshes) and a small fan of triangles in a display list of its own.
#pragma once

#include "engine/graphics/geometry/mesh.h"

Mesh* buildBoxMesh(float halfSize, RenderFlags flags);
Mesh* buildSphereMesh(int slices, int stacks, RenderFlags flags);

// The first call compiles the fan's list and draws nothing; every later call draws it.
void discFan();

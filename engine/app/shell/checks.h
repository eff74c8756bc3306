// The adapter checks run once between the first window and the asset loading: required
// extensions, texture units and entry points, whether multisampling stays on, then the
// demo window and its colour depth.
#pragma once

void plixCheckGL();
void plixCheckColorDepth();

// The texture-unit requirement on its own: fatal below four units.
void plixCheckTextureUnits(int units);

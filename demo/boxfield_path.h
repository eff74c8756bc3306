// The recorded camera path of the box field flight: 64 keys of the camera translation
// (postab holds the negated camera position) and of the three rows of the view rotation.
// The rows form a mirrored frame (x row = z row cross y row), which is why the field is
// drawn with front faces culled. boxfield_path.cpp is written by tools/camerapath.
#pragma once

#include "engine/base/mathx.h"

#include <cstdint>

inline constexpr int32_t pcnt = 64;

extern const Splinept postab[pcnt];
extern const Splinept xtab[pcnt];
extern const Splinept ytab[pcnt];
extern const Splinept ztab[pcnt];

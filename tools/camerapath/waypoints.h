// The authored flight of the camera path tool: recorded keys, bounds and waypoints.
#pragma once

#include "tools/camerapath/camerapath.h"

struct PositionWaypoint {
    int key;
    Vec3d position; // camera position in the world
    int pinnedAxis; // an extreme of the bounds on this axis, which repair leaves alone; or -1
};

struct LookWaypoint {
    int key;
    bool alongPath; // look down the direction of travel, turned towards look by weight
    Vec3d look;
    Vec3d up; // a hint; made orthogonal to the view direction
    double weight;
};

extern const PositionWaypoint positionWaypoints[];
extern const int positionWaypointCount;
extern const LookWaypoint lookWaypoints[];
extern const int lookWaypointCount;

// The authored flight: the six recorded keys, the bounds of the translation table, and
// the waypoints between them. Positions are camera positions in the world (the table
// stores their negation); keys between waypoints follow a spline through them.
#include "tools/camerapath/waypoints.h"

// key, translation (negated position), x row, y row, z row; to three decimals.
const FixedKey fixedKeys[6] = {
    {0, {-126.680, -0.078, 0.000}, {{0.000, 0.000, 1.000}, {-0.003, -1.000, 0.000}, {-1.000, 0.003, 0.000}}},
    {1, {-111.057, -0.238, 0.000}, {{0.000, 0.000, 1.000}, {-0.017, -1.000, 0.000}, {-1.000, 0.017, 0.000}}},
    {16, {-75.792, 4.502, -0.101}, {{0.049, -0.048, 0.998}, {-0.037, 0.998, 0.050}, {0.998, 0.040, -0.048}}},
    {32, {-5.469, -0.340, 27.527}, {{0.088, -0.020, 0.996}, {0.894, 0.443, -0.070}, {0.440, -0.896, -0.057}}},
    {48, {29.444, 9.112, 1.158}, {{0.839, 0.085, -0.537}, {-0.005, 0.989, 0.149}, {-0.544, 0.122, -0.830}}},
    {63, {33.221, -55.690, 2.946}, {{0.057, -0.008, 0.998}, {0.983, -0.173, -0.057}, {-0.173, -0.985, 0.002}}},
};

const PathBounds pathBounds = {{-126.68, -55.69, -5.105}, {33.221, 9.913, 35.077}};

// The flight in words. Keys 0-1 back out of the iris sphere's glare into the field while
// looking out at it, upside down; keys 1-16 pull through half a loop until the camera flies
// upright into the field. Keys 16-32 dive along the floor past the first beams and swing
// left, looking level across the field; the view sweeps up into the canopy only for the
// recorded up-look at key 32 (keys 29-35), since above the camera there is little but the
// dark inside of the sphere. Keys 32-40 skim the far side at the field's lowest z looking
// down along it, 40-48 turn back across the middle plane, low over the floor, the view
// turning with them, and 48-63 climb straight up through the beams out of the top of the
// field.
// Each waypoint that is not a recorded key also gives its own table extreme where the
// bounds call for one (z 5.105 at key 10, z -35.077 at key 38, y -9.913 at key 51).
const PositionWaypoint positionWaypoints[] = {
    {0, {126.680, 0.078, 0.000}, -1},    //
    {1, {111.057, 0.238, 0.000}, -1},    //
    {4, {99.0, -1.2, 2.6}, -1},          //
    {7, {91.0, -3.4, 4.6}, -1},          //
    {10, {85.0, -4.8, 5.105}, 2},        // widest to the right
    {13, {80.5, -5.2, 3.4}, -1},         //
    {16, {75.792, -4.502, 0.101}, -1},   //
    {20, {62.0, -3.0, -5.5}, -1},        //
    {24, {45.0, -1.8, -13.0}, -1},       //
    {28, {25.0, -0.6, -21.5}, -1},       //
    {32, {5.469, 0.340, -27.527}, -1},   //
    {35, {-4.0, -1.9, -33.0}, -1},       // under a beam that runs along the far side
    {38, {-11.0, -2.6, -35.077}, 2},     // the far side
    {41, {-15.3, -4.5, -30.5}, -1},      // past a pair of beams standing up from the floor
    {43, {-20.5, -6.5, -22.0}, -1},      //
    {45, {-26.5, -8.4, -12.0}, -1},      // under a crossing beam, beside an upright one
    {48, {-29.444, -9.112, -1.158}, -1}, //
    {51, {-31.2, -9.913, 3.4}, 1},       // lowest, over the floor
    {54, {-32.0, -4.0, 3.2}, -1},        //
    {57, {-32.6, 8.0, 1.4}, -1},         //
    {60, {-33.0, 28.0, -1.0}, -1},       //
    {63, {-33.221, 55.690, -2.946}, -1}, //
};
const int positionWaypointCount = sizeof(positionWaypoints) / sizeof(positionWaypoints[0]);

// Where the camera looks between the recorded keys. A waypoint along the path looks down
// the direction of travel, turned towards `look` by its weight; otherwise `look` is the
// direction itself. `up` is a hint, made orthogonal to the view.
const LookWaypoint lookWaypoints[] = {
    {4, false, {0.97, -0.25, 0.0}, {-0.25, -0.97, 0.0}, 0.0},   // half loop: the view sinks
    {7, false, {0.55, -0.83, 0.05}, {-0.83, -0.55, 0.02}, 0.0}, // straight down at the floor
    {10, false, {-0.05, -1.0, 0.06}, {-1.0, 0.05, 0.03}, 0.0},  //
    {13, false, {-0.72, -0.69, 0.06}, {-0.69, 0.72, 0.04}, 0.0},
    {20, true, {0.0, 0.0, 0.0}, {-0.05, 1.0, 0.1}, 0.0},              // along the floor
    {24, true, {0.0, -1.0, 0.0}, {0.15, 1.0, 0.0}, 0.1},              // banking left, a little down
    {27, false, {-0.966, 0.0, -0.259}, {0.0, 1.0, 0.0}, 0.0},         // level across the field
    {29, false, {-0.947, 0.309, -0.083}, {0.308, 0.951, 0.027}, 0.0}, // a quick look up
    {30, false, {-0.848, 0.530, 0.0}, {0.530, 0.848, 0.0}, 0.0},      // into the canopy
    {34, false, {-0.858, 0.500, 0.121}, {0.495, 0.866, -0.070}, 0.0}, // and back down
    {35, false, {-0.963, 0.208, 0.170}, {0.205, 0.978, -0.036}, 0.0},
    {37, false, {-0.925, -0.174, 0.337}, {-0.163, 0.985, 0.059}, 0.0}, // down along the far side
    {40, false, {-0.602, -0.208, 0.771}, {-0.128, 0.978, 0.164}, 0.0}, // turning back over the floor
    {43, false, {-0.086, -0.174, 0.981}, {-0.015, 0.985, 0.173}, 0.0},
    {46, false, {0.339, -0.139, 0.931}, {0.048, 0.990, 0.131}, 0.0},
    {52, false, {-0.453, -0.259, 0.853}, {-0.122, 0.966, 0.229}, 0.0}, // swinging round while climbing
    {57, false, {-0.966, -0.259, 0.0}, {-0.259, 0.966, 0.0}, 0.0},     // down over the far half
    {60, false, {-0.743, 0.669, 0.0}, {0.669, 0.743, 0.0}, 0.0},       // then up through the beams
};
const int lookWaypointCount = sizeof(lookWaypoints) / sizeof(lookWaypoints[0]);

// The camera path generator: turns a handful of authored waypoints (positions at a few
// keys, where to look and which way is up) into the 64 keys of the box field flight,
// pushes keys away from any box the camera would pass through, checks the result and
// writes it as C++ tables.
#pragma once

#include <string>
#include <vector>

inline constexpr int kPathKeyCount = 64;

struct Vec3d {
    double x, y, z;
};

// One key as the viewer thinks of it: where the camera is and the three view rows.
struct PathKey {
    Vec3d position; // camera position in the world (the table stores its negation)
    Vec3d rows[3];  // x, y, z rows of the view rotation
};

struct CameraPath {
    PathKey keys[kPathKeyCount];
};

// A key fixed by the recording: the translation table's entry and the three rows, to
// three decimals.
struct FixedKey {
    int key;
    Vec3d translation;
    Vec3d rows[3];
};
extern const FixedKey fixedKeys[6];

// Bounds of the translation table over all keys.
struct PathBounds {
    Vec3d low, high;
};
extern const PathBounds pathBounds;

// The orthonormal rows nearest to the given ones (same handedness), found by the polar
// iteration R <- (R + R^-T) / 2.
void nearestOrthonormal(const Vec3d in[3], Vec3d out[3]);

// Something the camera must keep away from: an axis-aligned box.
struct Obstacle {
    Vec3d centre, half;
};
double distanceToBox(const Vec3d& p, const Obstacle& box);

// The field at local time t as obstacles (the boxes of the scene, at that moment).
std::vector<Obstacle> boxFieldAt(float t);

// Camera position at local time t (0.1 ... 9) on the stored path, evaluated as the scene
// does: the spline of the translation table at t / 9, negated.
Vec3d cameraAt(const CameraPath& path, float t);

struct PathReport {
    double minClearance;  // nearest any box face comes to the camera
    float minClearanceT;  // when
    int closeBoxes;       // boxes passed within kCloseDistance
    int closeBeams;       // beams among them
    double maxStepLength; // largest distance between neighbouring keys
    double maxTurnDeg;    // largest turn of the view between neighbouring keys
    double maxRowError;   // largest |length - 1| or |dot| of the interpolated rows
};
inline constexpr double kClearanceGoal = 1.0; // camera to nearest box face, in units
inline constexpr double kCloseDistance = 4.0;

// Builds the path from the authored waypoints, repairs clearance and rounds every value
// as it is stored. Returns false with a message when a key cannot be cleared.
bool buildCameraPath(CameraPath& path, std::string& error);

// Samples the stored path over the scene's time range and measures it.
PathReport measureCameraPath(const CameraPath& path);

// Moves keys away from boxes nearer than kClearanceGoal, over at most `rounds` rounds, each
// key only along the axes its `movable` entry has as 1 (0 holds an axis, (0, 0, 0) the
// key) and never farther than kMaxRepair from where it started. Returns whether the last
// round found every box far enough.
inline constexpr double kMaxRepair = 4.0;
bool repairClearance(CameraPath& path, const Vec3d movable[kPathKeyCount], int rounds);

// The C++ source of demo/boxfield_path.cpp for the path.
std::string pathSource(const CameraPath& path);

// One line per key: camera position, step from the previous key, turn of the view and
// the nearest box at the key's moment; for tuning the waypoints (CAMERAPATH_VERBOSE=1).
std::string pathListing(const CameraPath& path);

// Building, repairing, measuring and writing the box field's camera path. Positions and
// view directions between waypoints follow a Hermite spline over the key index; the
// recorded keys are taken as they are (rows made exactly orthonormal); every value is
// rounded the way it is stored, and all checks run on the stored values through the same
// spline the scene uses.
#include "tools/camerapath/camerapath.h"

#include "demo/boxfield.h"
#include "engine/base/mathx.h"
#include "tools/camerapath/waypoints.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace
{

Vec3d operator+(Vec3d a, Vec3d b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3d operator-(Vec3d a, Vec3d b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3d operator*(double s, Vec3d a)
{
    return {s * a.x, s * a.y, s * a.z};
}
double dot(Vec3d a, Vec3d b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3d cross(Vec3d a, Vec3d b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(Vec3d a)
{
    return std::sqrt(dot(a, a));
}
// A zero vector comes back unchanged instead of being divided by its zero length, so callers with
// no direction to offer get (0, 0, 0) and not NaN.
Vec3d normalised(Vec3d a)
{
    const double l = length(a);
    return l > 0.0 ? (1.0 / l) * a : a;
}

// Scaling, rounding to a whole number and scaling back keeps a fixed count of decimals: with scale
// 1000, 1.23456 becomes 1235 and then 1.235. Halves round away from zero.
double rounded(double v, double scale)
{
    const double r = std::round(v * scale) / scale;
    return r == 0.0 ? 0.0 : r; // no negative zeros in the tables
}
Vec3d rounded(Vec3d v, double scale)
{
    return {rounded(v.x, scale), rounded(v.y, scale), rounded(v.z, scale)};
}

// Translations are stored to three decimals, rotation rows to six.
constexpr double kTranslationScale = 1000.0;
constexpr double kRowScale = 1000000.0;

// A Hermite spline through values at increasing keys; tangents by central differences
// over the key spacing, one-sided at the ends.
struct KeyedValue {
    // Must rise strictly from one point to the next, because hermite divides by the differences
    // between keys.
    int key;
    Vec3d value;
};

// Finds the segment holding k, then blends its two end values and their tangents with the cubic
// Hermite weights. It needs at least two points. At a waypoint's own key the other weights vanish,
// so the curve passes exactly through each given value.
Vec3d hermite(const std::vector<KeyedValue>& points, double k)
{
    const int n = static_cast<int>(points.size());
    int i = 0;
    // Stopping at n - 2 keeps points[i + 1] valid. A k outside the given keys is therefore
    // extrapolated from the first or last segment, not held at the end value.
    while (i < n - 2 && k > points[i + 1].key)
        ++i;
    auto tangent = [&](int j) {
        // Clamping to the list makes the end tangents one-sided. For keys 0, 10 and 30 the middle
        // tangent is (v2 - v0) / 30 and the first is (v1 - v0) / 10.
        const int a = std::max(j - 1, 0), b = std::min(j + 1, n - 1);
        return (1.0 / (points[b].key - points[a].key)) * (points[b].value - points[a].value);
    };
    // Tangents are slopes per key while s runs from 0 to 1 over the segment, so each tangent term
    // below is multiplied by h. Without it, unevenly spaced waypoints would bend wrongly.
    const double h = points[i + 1].key - points[i].key;
    const double s = (k - points[i].key) / h;
    const double s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * points[i].value + ((s3 - 2 * s2 + s) * h) * tangent(i) +
           (-2 * s3 + 3 * s2) * points[i + 1].value + ((s3 - s2) * h) * tangent(i + 1);
}

// Turns the keys into the four float tables that splinePoint reads, one entry per key with the key
// index as its time. Positions change sign here; rows do not. Repair, measurement and the written
// source all go through this function, so they work on the same numbers.
void storedTables(const CameraPath& path, Splinept pos[], Splinept x[], Splinept y[], Splinept z[])
{
    for (int k = 0; k < kPathKeyCount; ++k) {
        const PathKey& key = path.keys[k];
        const float time = static_cast<float>(k);
        pos[k] = {time, static_cast<float>(-key.position.x), static_cast<float>(-key.position.y),
                  static_cast<float>(-key.position.z)};
        Splinept* rows[3] = {&x[k], &y[k], &z[k]};
        for (int r = 0; r < 3; ++r)
            *rows[r] = {time, static_cast<float>(key.rows[r].x), static_cast<float>(key.rows[r].y),
                        static_cast<float>(key.rows[r].z)};
    }
}

// The key position the scene's spline reaches at local time t, as the scene computes it.
float keyPosition(float t)
{
    // Maps local time 0 to 9 onto 0 to 64 keys: t = 4.5 gives 32.
    return static_cast<float>(kPathKeyCount) * (t / 9.0f);
}

// The scene's time range, sampled finely enough that the camera moves well under the
// clearance between samples.
constexpr float kFirstTime = 0.1f;
constexpr float kLastTime = 8.9995f;
constexpr float kSampleStep = 0.0025f;

std::vector<float> sampleTimes()
{
    std::vector<float> times;
    for (int i = 0;; ++i) {
        // Each time is computed from the index, not by adding up steps, so float error does not
        // build up over the few thousand samples.
        const float t = kFirstTime + kSampleStep * static_cast<float>(i);
        if (t > kLastTime)
            break;
        times.push_back(t);
    }
    // The regular steps stop at about 8.9975, so the end of the range is added by hand to have it
    // checked too.
    times.push_back(kLastTime);
    return times;
}

// The point of the box nearest to p, and the way out of it when p is inside.
Vec3d awayFromBox(const Vec3d& p, const Obstacle& box)
{
    const Vec3d d = p - box.centre;
    const Vec3d nearest = {std::clamp(d.x, -box.half.x, box.half.x), std::clamp(d.y, -box.half.y, box.half.y),
                           std::clamp(d.z, -box.half.z, box.half.z)};
    // Clamping leaves d unchanged when p is inside or on the box, so a zero difference is the sign
    // that no outward direction can be read from it.
    const Vec3d out = d - nearest;
    if (length(out) > 0.0)
        return normalised(out);
    // Inside: leave through the nearest face.
    const double gx = box.half.x - std::fabs(d.x), gy = box.half.y - std::fabs(d.y), gz = box.half.z - std::fabs(d.z);
    // The smallest gap wins, with ties going to x and then y. For half sizes (2, 3, 1) and d =
    // (0.5, -2.9, 0) the gaps are 1.5, 0.1 and 1, so the way out is (0, -1, 0).
    if (gx <= gy && gx <= gz)
        return {d.x < 0 ? -1.0 : 1.0, 0.0, 0.0};
    if (gy <= gz)
        return {0.0, d.y < 0 ? -1.0 : 1.0, 0.0};
    return {0.0, 0.0, d.z < 0 ? -1.0 : 1.0};
}

// One long half size is enough. The limit sits one percent under the product, so a box that lands
// just short of it still counts.
bool isBeam(const Obstacle& box)
{
    const double limit = kBeamThreshold * kBeamStretch * 0.99;
    return box.half.x >= limit || box.half.y >= limit || box.half.z >= limit;
}

void placePositions(CameraPath& path)
{
    std::vector<KeyedValue> points;
    for (int i = 0; i < positionWaypointCount; ++i)
        points.push_back({positionWaypoints[i].key, positionWaypoints[i].position});
    for (int k = 0; k < kPathKeyCount; ++k) {
        // Recorded keys get a spline position here as well; roundPositions replaces it afterwards.
        const Vec3d p = hermite(points, k);
        // Keep inside the table's bounds (the table holds -p).
        path.keys[k].position = {std::clamp(p.x, -pathBounds.high.x, -pathBounds.low.x),
                                 std::clamp(p.y, -pathBounds.high.y, -pathBounds.low.y),
                                 std::clamp(p.z, -pathBounds.high.z, -pathBounds.low.z)};
    }
}

// Puts the recorded translations in unrounded and rounds the other keys. The rounding acts on the
// negated vector because that is what the table holds, so it is the stored entry that ends up free
// of negative zeros.
void roundPositions(CameraPath& path, const bool fixed[])
{
    for (const FixedKey& f : fixedKeys)
        path.keys[f.key].position = -1.0 * f.translation;
    for (int k = 0; k < kPathKeyCount; ++k)
        if (!fixed[k])
            path.keys[k].position = -1.0 * rounded(-1.0 * path.keys[k].position, kTranslationScale);
}

// Works in two passes: first it gathers forward and up vectors at the keys that define a view,
// then it gives every key its rows, interpolating where nothing was recorded. Positions must be
// final before this runs, since views along the path are taken from neighbouring keys.
void placeRotations(CameraPath& path, const bool fixed[])
{
    // Forward (-z row) and up (y row) at the recorded keys and the look waypoints.
    std::vector<KeyedValue> forward, up;
    for (int k = 0; k < kPathKeyCount; ++k) {
        const FixedKey* f = nullptr;
        for (const FixedKey& candidate : fixedKeys)
            if (candidate.key == k)
                f = &candidate;
        const LookWaypoint* w = nullptr;
        for (int i = 0; i < lookWaypointCount; ++i)
            if (lookWaypoints[i].key == k)
                w = &lookWaypoints[i];
        // A recorded key wins over a look waypoint at the same key.
        if (f) {
            Vec3d rows[3];
            // The recorded rows have only three decimals, so they are straightened before they
            // feed the interpolation.
            nearestOrthonormal(f->rows, rows);
            forward.push_back({k, -1.0 * rows[2]});
            up.push_back({k, rows[1]});
        } else if (w) {
            Vec3d view = normalised(w->look);
            if (w->alongPath) {
                // The travel direction spans both neighbours, or one side only at the first and
                // last key. A weight of 0 looks purely along the flight, 1 purely along the
                // waypoint's own look.
                const int a = std::max(k - 1, 0), b = std::min(k + 1, kPathKeyCount - 1);
                const Vec3d travel = normalised(path.keys[b].position - path.keys[a].position);
                view = normalised((1.0 - w->weight) * travel + w->weight * view);
            }
            forward.push_back({k, view});
            up.push_back({k, normalised(w->up)});
        }
    }
    for (int k = 0; k < kPathKeyCount; ++k) {
        PathKey& key = path.keys[k];
        if (fixed[k]) {
            // Recorded keys take all three rows from the recording, not from the forward and up
            // splines, so the x row keeps its recorded handedness.
            for (const FixedKey& f : fixedKeys)
                if (f.key == k)
                    nearestOrthonormal(f.rows, key.rows);
        } else {
            const Vec3d f = normalised(hermite(forward, k));
            Vec3d u = hermite(up, k);
            // Interpolated up vectors are not quite perpendicular to forward, so the part along f
            // is removed. With f = (0, 0, -1) and u = (0, 1, -0.5) the dot product is 0.5 and u
            // becomes (0, 1, 0).
            u = normalised(u - dot(u, f) * f);
            key.rows[2] = -1.0 * f;
            key.rows[1] = u;
            // Taking z cross y instead of y cross z gives a determinant of -1: z = (0, 0, 1) and y
            // = (0, 1, 0) yield x = (-1, 0, 0). Swapping the operands would flip the x row against
            // the recorded keys.
            key.rows[0] = cross(key.rows[2], key.rows[1]); // the recorded frame is mirrored
        }
        // Rounding comes last, after all cross products, so the rows are perpendicular and of unit
        // length only to about six decimals.
        for (Vec3d& row : key.rows)
            row = rounded(row, kRowScale);
    }
}

} // namespace

// Each round averages the matrix with its inverse transpose, which pulls every stretch factor
// towards 1: 1.1 becomes (1.1 + 1 / 1.1) / 2, about 1.0045. The sign of the determinant survives,
// so a mirrored frame stays mirrored. The input must have a non-zero determinant. Working on a
// copy lets in and out be the same array.
void nearestOrthonormal(const Vec3d in[3], Vec3d out[3])
{
    double m[3][3] = {{in[0].x, in[0].y, in[0].z}, {in[1].x, in[1].y, in[1].z}, {in[2].x, in[2].y, in[2].z}};
    for (int iteration = 0; iteration < 30; ++iteration) {
        // Inverse transpose = cofactor matrix / determinant.
        double c[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                // Cyclic indices give each cofactor its sign directly, so no alternating factor is
                // needed.
                const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
                c[i][j] = m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1];
            }
        const double det = m[0][0] * c[0][0] + m[0][1] * c[0][1] + m[0][2] * c[0][2];
        // The update starts only once all cofactors and the determinant are known, because they
        // must come from the same, still unchanged matrix.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m[i][j] = 0.5 * (m[i][j] + c[i][j] / det);
    }
    for (int i = 0; i < 3; ++i)
        out[i] = {m[i][0], m[i][1], m[i][2]};
}

// Adds up how far p lies beyond the box on each axis; 3 beyond in x and 4 in y gives 5. A point
// inside gives 0 whatever its depth, so the way out has to come from awayFromBox.
double distanceToBox(const Vec3d& p, const Obstacle& box)
{
    const double dx = std::max(std::fabs(p.x - box.centre.x) - box.half.x, 0.0);
    const double dy = std::max(std::fabs(p.y - box.centre.y) - box.half.y, 0.0);
    const double dz = std::max(std::fabs(p.z - box.centre.z) - box.half.z, 0.0);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

std::vector<Obstacle> boxFieldAt(float t)
{
    // The buffers are shared between calls, so this function must not run on two threads at once;
    // the returned vector is a separate copy.
    static float centres[3 * kBoxFieldCount], halves[3 * kBoxFieldCount];
    // Putting the generator state back means each call starts from the same state as the one
    // before, and sampling the field leaves the caller's random sequence alone.
    const uint32_t saved = randomState;
    buildBoxField(t, centres, halves);
    randomState = saved;
    std::vector<Obstacle> boxes(kBoxFieldCount);
    for (int i = 0; i < kBoxFieldCount; ++i)
        boxes[i] = {{centres[3 * i], centres[3 * i + 1], centres[3 * i + 2]},
                    {halves[3 * i], halves[3 * i + 1], halves[3 * i + 2]}};
    return boxes;
}

Vec3d cameraAt(const CameraPath& path, float t)
{
    Splinept pos[kPathKeyCount], x[kPathKeyCount], y[kPathKeyCount], z[kPathKeyCount];
    storedTables(path, pos, x, y, z);
    float p[3];
    splinePoint(t / 9.0f, pos, kPathKeyCount, p);
    return {-p[0], -p[1], -p[2]};
}

// Each round measures every sample on the stored spline, turns shortfalls into pushes on the
// nearby keys, and moves them a little. It returns true only from a round that found nothing and
// so moved nothing. After the last permitted round it returns false without testing that round's
// moves.
bool repairClearance(CameraPath& path, const Vec3d movable[kPathKeyCount], int rounds)
{
    bool fixed[kPathKeyCount];
    Vec3d start[kPathKeyCount];
    for (int k = 0; k < kPathKeyCount; ++k) {
        fixed[k] = movable[k].x == 0.0 && movable[k].y == 0.0 && movable[k].z == 0.0;
        // Later rounds measure the total shift from here, so kMaxRepair limits the sum of all
        // rounds and not each one.
        start[k] = path.keys[k].position;
    }
    const std::vector<float> times = sampleTimes();
    // Boxes that could matter at each sample: those within reach of the first path.
    constexpr double reach = 25.0;
    // The boxes depend on time alone, so they are collected once and reused in every round. The
    // reach of 25 leaves ample room over the 4 units a key may move plus the clearance goal.
    std::vector<std::vector<Obstacle>> near(times.size());
    for (size_t s = 0; s < times.size(); ++s) {
        const Vec3d camera = cameraAt(path, times[s]);
        for (const Obstacle& box : boxFieldAt(times[s]))
            if (distanceToBox(camera, box) < reach)
                near[s].push_back(box);
    }

    for (int round = 0; round < rounds; ++round) {
        Splinept pos[kPathKeyCount], x[kPathKeyCount], y[kPathKeyCount], z[kPathKeyCount];
        storedTables(path, pos, x, y, z);
        Vec3d push[kPathKeyCount] = {};
        bool any = false;
        for (size_t s = 0; s < times.size(); ++s) {
            float p[3];
            splinePoint(times[s] / 9.0f, pos, kPathKeyCount, p);
            const Vec3d camera = {-p[0], -p[1], -p[2]};
            for (const Obstacle& box : near[s]) {
                const double d = distanceToBox(camera, box);
                if (d >= kClearanceGoal)
                    continue;
                // Set before looking at which keys may move, so a box that only held keys could
                // clear still prevents a true result.
                any = true;
                // The spline's weights on the two keys of this segment (the engine's
                // key position a lands between keys floor(a) - 1 and floor(a)).
                const float a = keyPosition(times[s]);
                const int n = static_cast<int>(std::floor(a));
                const double f = a - n;
                // Smoothstep weight: f = 0.25 gives h = 0.15625, so the earlier key carries
                // 0.84375 of the position.
                const double h = f * f * (3 - 2 * f);
                // Before the first whole key position n is 0, and the clamp puts both slots on key
                // 0.
                const int keys[2] = {std::clamp(n - 1, 0, kPathKeyCount - 1), std::clamp(n, 0, kPathKeyCount - 1)};
                const double weights[2] = {1.0 - h, h};
                double norm = 0.0;
                for (int j = 0; j < 2; ++j)
                    if (!fixed[keys[j]])
                        norm += weights[j] * weights[j];
                // Reached when both keys are held, or when the only free one has a weight below
                // 0.001; dividing by so small a norm would ask for an enormous step.
                if (norm < 1e-6)
                    continue;
                const Vec3d away = awayFromBox(camera, box);
                // Aims 0.15 past the goal so that a repaired spot does not sit right on the limit.
                // At a distance of 0.6 the deficit is 0.55.
                const double deficit = kClearanceGoal + 0.15 - d;
                for (int j = 0; j < 2; ++j) {
                    if (fixed[keys[j]])
                        continue;
                    // Dividing by the sum of squared weights makes the weighted steps add up to
                    // the whole deficit. With weights 0.5 and 0.5 and both keys free, each moves
                    // by the deficit; with one held, the other moves by twice that.
                    const Vec3d step = (deficit * weights[j] / norm) * away;
                    // Keeps the longest push per key instead of the sum, otherwise many samples
                    // near one box would multiply the move.
                    if (length(step) > length(push[keys[j]]))
                        push[keys[j]] = step;
                }
            }
        }
        if (!any)
            return true;
        // Small steps, shared with the neighbours, so a repaired key bends the flight
        // instead of kinking it.
        constexpr double maxStep = 0.25;
        constexpr double falloff[3] = {1.0, 0.5, 0.2};
        Vec3d moved[kPathKeyCount] = {};
        for (int k = 0; k < kPathKeyCount; ++k) {
            const double l = length(push[k]);
            if (l == 0.0)
                continue;
            // A push of 0.55 is cut to 0.25, which hands 0.125 to the direct neighbours and 0.05
            // to the next ones. Contributions from several pushed keys do add up, so a key can
            // move more than maxStep in a round.
            const Vec3d step = (std::min(l, maxStep) / l) * push[k];
            for (int offset = -2; offset <= 2; ++offset) {
                const int j = k + offset;
                if (j >= 0 && j < kPathKeyCount && !fixed[j])
                    moved[j] = moved[j] + falloff[std::abs(offset)] * step;
            }
        }
        for (int k = 0; k < kPathKeyCount; ++k) {
            const Vec3d m = movable[k];
            Vec3d p = path.keys[k].position + Vec3d{m.x * moved[k].x, m.y * moved[k].y, m.z * moved[k].z};
            const Vec3d offset = p - start[k];
            // A key that strays too far is pulled back along its own offset: 5 units out is scaled
            // by 0.8 to land at 4. Held axes have no offset and stay put.
            if (length(offset) > kMaxRepair)
                p = start[k] + (kMaxRepair / length(offset)) * offset;
            path.keys[k].position = p;
        }
        // Rounding inside the loop lets the next round test the very values that will be stored.
        // Held keys are skipped and keep their position untouched.
        for (int k = 0; k < kPathKeyCount; ++k)
            if (!fixed[k])
                path.keys[k].position = -1.0 * rounded(-1.0 * path.keys[k].position, kTranslationScale);
    }
    return false;
}

// The order matters: positions are placed and rounded, then repaired, and only then do rotations
// follow, as they read the repaired positions. On failure the path stays filled in, so it can
// still be inspected.
bool buildCameraPath(CameraPath& path, std::string& error)
{
    bool fixed[kPathKeyCount] = {};
    for (const FixedKey& f : fixedKeys)
        fixed[f.key] = true;
    Vec3d movable[kPathKeyCount];
    for (int k = 0; k < kPathKeyCount; ++k)
        movable[k] = fixed[k] ? Vec3d{0, 0, 0} : Vec3d{1, 1, 1};
    for (int i = 0; i < positionWaypointCount; ++i) {
        // Starts from the entry set above, so a waypoint on a recorded key cannot free it. A
        // pinnedAxis other than 0, 1 or 2 leaves the entry as it was.
        Vec3d& m = movable[positionWaypoints[i].key];
        const int axis = positionWaypoints[i].pinnedAxis;
        m = {axis == 0 ? 0.0 : m.x, axis == 1 ? 0.0 : m.y, axis == 2 ? 0.0 : m.z};
    }

    placePositions(path);
    roundPositions(path, fixed);
    // The result is not used here; the measurement below decides, and it also covers moves made in
    // the last round.
    repairClearance(path, movable, 200);
    placeRotations(path, fixed);

    const PathReport report = measureCameraPath(path);
    if (report.minClearance < kClearanceGoal) {
        char message[160];
        std::snprintf(message, sizeof message, "the camera comes within %.3f of a box at t = %.4f", report.minClearance,
                      report.minClearanceT);
        error = message;
        return false;
    }
    return true;
}

PathReport measureCameraPath(const CameraPath& path)
{
    // The huge starting clearance makes sure the first box measured replaces it.
    PathReport report{1e9, 0.0f, 0, 0, 0.0, 0.0, 0.0};
    // Sets of box indices, so a box that stays close over many samples counts once.
    std::set<int> close, beams;
    for (float t : sampleTimes()) {
        const Vec3d camera = cameraAt(path, t);
        const std::vector<Obstacle> boxes = boxFieldAt(t);
        for (int i = 0; i < kBoxFieldCount; ++i) {
            const double d = distanceToBox(camera, boxes[i]);
            if (d < report.minClearance) {
                report.minClearance = d;
                report.minClearanceT = t;
            }
            if (d < kCloseDistance) {
                close.insert(i);
                if (isBeam(boxes[i]))
                    beams.insert(i);
            }
        }
    }
    report.closeBoxes = static_cast<int>(close.size());
    report.closeBeams = static_cast<int>(beams.size());

    for (int k = 1; k < kPathKeyCount; ++k) {
        const PathKey& a = path.keys[k - 1];
        const PathKey& b = path.keys[k];
        report.maxStepLength = std::max(report.maxStepLength, length(b.position - a.position));
        // Starts at the y row: the z row shows where the view turns, and the y row also catches a
        // pure roll.
        for (int r = 1; r < 3; ++r) {
            // Rounded rows can give a dot product slightly above 1, for which acos would return
            // NaN.
            const double c = std::clamp(dot(a.rows[r], b.rows[r]), -1.0, 1.0);
            report.maxTurnDeg = std::max(report.maxTurnDeg, std::acos(c) * 180.0 / PI_APPROX);
        }
    }

    Splinept pos[kPathKeyCount], x[kPathKeyCount], y[kPathKeyCount], z[kPathKeyCount];
    storedTables(path, pos, x, y, z);
    // Checks 32 points per key, because rows that are orthonormal at the keys can shrink or skew
    // in between.
    constexpr int steps = kPathKeyCount * 32;
    for (int s = 0; s < steps; ++s) {
        const float u = static_cast<float>(s) / steps;
        float r[3][3];
        splinePoint(u, x, kPathKeyCount, r[0]);
        splinePoint(u, y, kPathKeyCount, r[1]);
        splinePoint(u, z, kPathKeyCount, r[2]);
        for (int i = 0; i < 3; ++i) {
            const Vec3d a{r[i][0], r[i][1], r[i][2]};
            report.maxRowError = std::max(report.maxRowError, std::fabs(length(a) - 1.0));
            // The index wraps round, so the three passes compare x with y, y with z and z with x.
            const Vec3d b{r[(i + 1) % 3][0], r[(i + 1) % 3][1], r[(i + 1) % 3][2]};
            report.maxRowError = std::max(report.maxRowError, std::fabs(dot(a, b)));
        }
    }
    return report;
}

std::string pathSource(const CameraPath& path)
{
    Splinept tables[4][kPathKeyCount];
    storedTables(path, tables[0], tables[1], tables[2], tables[3]);
    std::string out = "// Written by tools/camerapath (build target camerapath_write); edit the waypoints there,\n"
                      "// not these numbers. Key time, then x, y, z.\n"
                      "// clang-format off\n"
                      "#include \"demo/boxfield_path.h\"\n";
    // Names and formats follow the argument order of storedTables above. The decimals match
    // kTranslationScale and kRowScale, so printing keeps what the rounding kept.
    const char* names[4] = {"postab", "xtab", "ytab", "ztab"};
    const char* format[4] = {"    {%.0f, %.3f, %.3f, %.3f},\n", "    {%.0f, %.6f, %.6f, %.6f},\n",
                             "    {%.0f, %.6f, %.6f, %.6f},\n", "    {%.0f, %.6f, %.6f, %.6f},\n"};
    for (int t = 0; t < 4; ++t) {
        out += "\nconst Splinept ";
        out += names[t];
        out += "[pcnt] = {\n";
        for (int k = 0; k < kPathKeyCount; ++k) {
            const Splinept& p = tables[t][k];
            char line[96];
            // Negative zero also compares equal to 0.0f, so it is printed as plain 0.000.
            std::snprintf(line, sizeof line, format[t], p.time, p.x == 0.0f ? 0.0f : p.x, p.y == 0.0f ? 0.0f : p.y,
                          p.z == 0.0f ? 0.0f : p.z);
            out += line;
        }
        out += "};\n";
    }
    return out;
}

std::string pathListing(const CameraPath& path)
{
    std::string out;
    for (int k = 0; k < kPathKeyCount; ++k) {
        const PathKey& key = path.keys[k];
        // The first key is compared with itself, which makes its step zero.
        const PathKey& previous = path.keys[k > 0 ? k - 1 : 0];
        const double turn = std::acos(std::clamp(dot(key.rows[2], previous.rows[2]), -1.0, 1.0)) * 180.0 / PI_APPROX;
        const double roll = std::acos(std::clamp(dot(key.rows[1], previous.rows[1]), -1.0, 1.0)) * 180.0 / PI_APPROX;
        // The moment when the spline rests fully on key k, one key later than the index suggests:
        // k = 31 gives t = 4.5, where keyPosition is 32.
        const float t = 9.0f * static_cast<float>(k + 1) / kPathKeyCount;
        double nearest = 1e9;
        Obstacle nearestBox{};
        for (const Obstacle& box : boxFieldAt(t))
            if (distanceToBox(key.position, box) < nearest) {
                nearest = distanceToBox(key.position, box);
                nearestBox = box;
            }
        char line[200];
        std::snprintf(line, sizeof line,
                      "%2d t %.3f  pos %8.3f %8.3f %8.3f  step %6.2f  turn %5.1f roll %5.1f  look %6.3f %6.3f %6.3f  "
                      "nearest %6.2f (%.1f %.1f %.1f / %.1f %.1f %.1f)\n",
                      k, t, key.position.x, key.position.y, key.position.z, length(key.position - previous.position),
                      turn, roll, -key.rows[2].x, -key.rows[2].y, -key.rows[2].z, nearest, nearestBox.centre.x,
                      nearestBox.centre.y, nearestBox.centre.z, nearestBox.half.x, nearestBox.half.y,
                      nearestBox.half.z);
        out += line;
    }
    return out;
}

// Bounds on the Voronoi cells the iris's cones draw, from the sites alone.
//
// A cone's depth at a pixel is 0.5 + 2 N(x), x the offset from its site in model units and
// N the rim polygon's norm: |x| <= N(x) <= |x| / cos(pi/16) for a 16-sided rim. So cone i
// cannot show at a point p that cone j covers where |p - s_i| > c |p - s_j|, with c a
// little above 1 / cos(pi/16) to cover the depth buffer's steps as well. For a point at
// distance r from s_i, in a direction at most alpha away from the direction to s_j (at
// distance d), that holds for every r strictly between the roots of
//     (c^2 - 1) r^2 - 2 c^2 d cos(alpha) r + c^2 d^2 = 0.
// The directions around each site are split into 16 sectors; in each the nearest bound
// any neighbour gives (where the upper root lies beyond the rim) is the sector's reach.
// The cell lies inside the union of the sectors' wedges, and its box inside theirs.
//
// One exception: the fan's rim stops a hair short of a full turn (its angles are taken
// with the circle constant's approximation), so each cone leaves a sliver along its own
// +y axis uncovered. Inside its cell that sliver shows whichever cone comes next; every
// site near enough to be that one gets the sliver added to its box.
#include "demo/iris_reach.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

constexpr double kPi = 3.14159265358979323846;
constexpr int kSectors = 16;
constexpr double kSectorAngle = 2.0 * kPi / kSectors;
// 1 / cos(pi/16), the most the 16-sided rim's norm exceeds the distance, and a margin.
constexpr double kPolygonRatio = 1.0197 + 1e-3;
// Depth steps in model units: two 16-bit steps of depth are 1.5e-5 of N; twice that.
constexpr double kDepthSlack = 3e-5;
constexpr int kGrid = 64;
// How far out neighbours are looked for, in model units (the cones' rim is 0.25).
constexpr double kFarthest = 0.07;
// Neighbours more than this many sectors away from a sector bound nothing in it (their
// widest angle to it would reach 90 degrees).
constexpr int kSectorSpan = 3;

struct Site {
    double x, y;
};

struct Grid {
    double minX, minY, cell;
    std::vector<int> first, order;

    void cellOf(const Site& s, int* gx, int* gy) const
    {
        *gx = std::clamp(static_cast<int>((s.x - minX) / cell), 0, kGrid - 1);
        *gy = std::clamp(static_cast<int>((s.y - minY) / cell), 0, kGrid - 1);
    }

    // Calls f(j) for every site in the ring of cells at Chebyshev distance ring.
    template <typename F> void ring(int gx, int gy, int ring, F f) const
    {
        for (int y = gy - ring; y <= gy + ring; ++y) {
            if (y < 0 || y >= kGrid)
                continue;
            const bool edgeRow = y == gy - ring || y == gy + ring;
            const int step = (edgeRow || ring == 0) ? 1 : 2 * ring;
            for (int x = gx - ring; x <= gx + ring; x += step) {
                if (x < 0 || x >= kGrid)
                    continue;
                for (int n = first[y * kGrid + x]; n < first[y * kGrid + x + 1]; ++n)
                    f(order[n]);
            }
        }
    }
};

// Fills g from the sites. The tables keep their storage from frame to frame, so that
// after the first frame the frame loop allocates nothing here.
void buildGrid(const std::vector<Site>& sites, Grid& g)
{
    double maxX = -1e30, maxY = -1e30;
    g.minX = g.minY = 1e30;
    for (const Site& s : sites) {
        g.minX = std::min(g.minX, s.x), maxX = std::max(maxX, s.x);
        g.minY = std::min(g.minY, s.y), maxY = std::max(maxY, s.y);
    }
    g.cell = std::max({(maxX - g.minX) / kGrid, (maxY - g.minY) / kGrid, 1e-6});
    g.first.assign(kGrid * kGrid + 1, 0);
    g.order.resize(sites.size());
    for (const Site& s : sites) {
        int gx, gy;
        g.cellOf(s, &gx, &gy);
        ++g.first[gy * kGrid + gx + 1];
    }
    for (int k = 0; k < kGrid * kGrid; ++k)
        g.first[k + 1] += g.first[k];
    static std::vector<int> fill;
    fill.assign(g.first.begin(), g.first.end() - 1);
    for (size_t i = 0; i < sites.size(); ++i) {
        int gx, gy;
        g.cellOf(sites[i], &gx, &gy);
        g.order[fill[gy * kGrid + gx]++] = static_cast<int>(i);
    }
}

struct Reach {
    double sector[kSectors];  // the reach in each sector
    int by[kSectors];         // the neighbour that bounds it there, or -1
    double without[kSectors]; // the reach there without that neighbour
};

// The sectors' reach of site i, and its two nearest neighbours' distances.
Reach reachOf(const std::vector<Site>& sites, const Grid& grid, int i, double cap)
{
    // The sectors' edge directions.
    static double edgeX[kSectors + 1], edgeY[kSectors + 1];
    if (edgeX[0] == 0.0) {
        for (int k = 0; k <= kSectors; ++k)
            edgeX[k] = std::cos(k * kSectorAngle), edgeY[k] = std::sin(k * kSectorAngle);
    }
    Reach r;
    std::fill(r.sector, r.sector + kSectors, cap);
    std::fill(r.without, r.without + kSectors, cap);
    std::fill(r.by, r.by + kSectors, -1);
    double widest = cap;
    const Site& s = sites[i];
    int gx, gy;
    grid.cellOf(s, &gx, &gy);
    for (int ring = 0; ring < kGrid; ++ring) {
        // Every site in this ring is at least (ring - 1) cells away, and a neighbour at
        // distance d bounds nothing below d / 2. (The reach without the bounding neighbour
        // may stay wider than it is: it only ever widens a box.)
        // Stopping sooner only leaves a reach wider than it could be: beyond kFarthest the
        // few sectors still open (those facing away from every site) stay open.
        const double away = (ring - 1) * grid.cell;
        if (away > 2.0 * widest || away > kFarthest)
            break;
        grid.ring(gx, gy, ring, [&](int j) {
            if (j == i)
                return;
            const double wx = sites[j].x - s.x, wy = sites[j].y - s.y;
            const double d = std::sqrt(wx * wx + wy * wy);
            if (d < 1e-4 || d > 2.0 * widest)
                return;
            const double c = kPolygonRatio + 4.0 * kDepthSlack / d;
            const double c2 = c * c;
            // The neighbour's direction as a sector and a fraction across it.
            double turns = std::atan2(wy, wx) / kSectorAngle;
            if (turns < 0.0)
                turns += kSectors;
            const int home = std::min(static_cast<int>(turns), kSectors - 1);
            const double ux = wx / d, uy = wy / d;
            for (int k = -kSectorSpan; k <= kSectorSpan; ++k) {
                const int sector = (home + k + kSectors) % kSectors;
                if (r.sector[sector] * 2.0 < d)
                    continue;
                // The cosine of the widest angle from the neighbour's direction to the
                // sector's: at one of its edges (the sectors looked at lie within 90 degrees).
                const double ca =
                    std::min(ux * edgeX[sector] + uy * edgeY[sector], ux * edgeX[sector + 1] + uy * edgeY[sector + 1]);
                const double disc = c2 * ca * ca - c2 + 1.0;
                if (ca <= 0.0 || disc < 0.0)
                    continue;
                const double root = std::sqrt(disc);
                const double lower = c * d * (c * ca - root) / (c2 - 1.0);
                const double upper = c * d * (c * ca + root) / (c2 - 1.0);
                if (upper < cap || lower >= r.without[sector])
                    continue;
                if (lower < r.sector[sector]) {
                    r.without[sector] = r.sector[sector];
                    r.sector[sector] = lower;
                    r.by[sector] = j;
                } else {
                    r.without[sector] = lower;
                }
            }
        });
        widest = *std::max_element(r.sector, r.sector + kSectors);
    }
    return r;
}

void grow(ReachBox& b, double x, double y)
{
    b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
    b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
}

} // namespace

void irisReach(const float* points, int count, double rim, double turn, double scale, double aspect, ReachBox* boxes)
{
    // Sites in the turned frame, so that the sectors' edges lie along the picture's axes.
    const double ct = std::cos(turn), st = std::sin(turn);
    static std::vector<Site> sites;
    sites.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double x = points[3 * i], y = points[3 * i + 1];
        sites[i] = {ct * x - st * y, st * x + ct * y};
    }
    static Grid grid;
    buildGrid(sites, grid);
    const double cap = rim * 1.001; // the rim's corners lie on the circle of radius rim
    static std::vector<Reach> reach;
    reach.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        reach[i] = reachOf(sites, grid, i, cap);
        const Site& s = sites[i];
        ReachBox b{s.x, s.y, s.x, s.y};
        for (int k = 0; k < kSectors; ++k) {
            for (int e = 0; e < 2; ++e) {
                const double a = (k + e) * kSectorAngle;
                grow(b, s.x + reach[i].sector[k] * std::cos(a), s.y + reach[i].sector[k] * std::sin(a));
            }
        }
        boxes[i] = b;
    }

    // The slivers, along the fans' +y axis, turned. A point p of site j's sliver that
    // shows cone i lies where i wins with j away: in i's wedges, but in a sector that j
    // bounds only out to the reach without j. The sliver runs from s_j as far as j's own
    // reach in its direction; the part of it inside such a wedge's box joins i's box.
    const double ux = -st, uy = ct;
    double turns = std::atan2(uy, ux) / kSectorAngle;
    if (turns < 0.0)
        turns += kSectors;
    const int along = std::min(static_cast<int>(turns), kSectors - 1);
    const int beside = (turns - along < 0.5 ? along + kSectors - 1 : along + 1) % kSectors;
    for (int i = 0; i < count; ++i) {
        const Site& s = sites[i];
        for (int k = 0; k < kSectors; ++k) {
            const int j = reach[i].by[k];
            if (j < 0)
                continue;
            const double length = std::max(reach[j].sector[along], reach[j].sector[beside]);
            // The wedge's box out to the reach without j.
            ReachBox w{s.x, s.y, s.x, s.y};
            for (int e = 0; e < 2; ++e) {
                const double a = (k + e) * kSectorAngle;
                grow(w, s.x + reach[i].without[k] * std::cos(a), s.y + reach[i].without[k] * std::sin(a));
            }
            // Clip the sliver s_j + t u, 0 <= t <= length, to the box (Liang and Barsky).
            double t0 = 0.0, t1 = length;
            const double origin[2] = {sites[j].x, sites[j].y}, dir[2] = {ux, uy};
            const double lo[2] = {w.x0, w.y0}, hi[2] = {w.x1, w.y1};
            for (int axis = 0; axis < 2 && t0 <= t1; ++axis) {
                if (std::fabs(dir[axis]) < 1e-12) {
                    if (origin[axis] < lo[axis] || origin[axis] > hi[axis])
                        t0 = 1.0, t1 = 0.0;
                    continue;
                }
                double a = (lo[axis] - origin[axis]) / dir[axis], b = (hi[axis] - origin[axis]) / dir[axis];
                if (a > b)
                    std::swap(a, b);
                t0 = std::max(t0, a), t1 = std::min(t1, b);
            }
            if (t0 <= t1) {
                grow(boxes[i], origin[0] + t0 * ux, origin[1] + t0 * uy);
                grow(boxes[i], origin[0] + t1 * ux, origin[1] + t1 * uy);
            }
        }
    }

    for (int i = 0; i < count; ++i) {
        ReachBox& b = boxes[i];
        b = {scale * b.x0, aspect * scale * b.y0, scale * b.x1, aspect * scale * b.y1};
    }
}

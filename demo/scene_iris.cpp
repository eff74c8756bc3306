// Scene one, the iris: 2000 cones seen from above under an orthographic view, so the depth
// test leaves each pixel to the nearest cell centre and the screen splits into a mosaic of
// cells around a black pupil, behind a blinking eyelid. The layout is rebuilt every frame
// from a fixed seed; only the colours, drawn once at loading, carry over between frames.
#include "demo/scene_iris.h"
#include "demo/assets.h"
#include "demo/iris_reach.h"
#include "demo/scenes.h"

#include "engine/app/music/music.h"
#include "engine/base/gl.h"
#include "engine/base/mathx.h"
#include "engine/graphics/geometry/generators.h"
#include "engine/graphics/render/flags.h"
#include "engine/graphics/render/frame.h"
#include "engine/graphics/render/gl_state.h"
#include "engine/graphics/render/viewport.h"
#include "engine/graphics/texture/texture.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kCells = 2000;
constexpr int kAttractors = 12;
constexpr uint32_t kLayoutSeed = 0x10C37232;
constexpr uint32_t kAttractorSeed = 0x4C68DEFD;
constexpr double kPerRadian = 0.15915494309189535; // 1 / 2pi: radians to table turns
constexpr float kWideScale = 1.7777778f;           // keeps the cells round at 16:9
constexpr float kMaskEnd = 8.5f;                   // no eyelid from here on
constexpr float kShrinkFrom = 8.0f;

// One layout variant's tables: the colours, kept for the whole run, and the points, which
// every frame lays out anew.
struct Layout {
    float colours[kCells * 3];
    float points[kCells * 3]; // z stays 0
};

Layout variantA;
Layout variantB;

void fillLayout(Layout& layout)
{
    for (float& c : layout.colours)
        c = randomFloat();
    for (int i = 0; i < kCells; ++i) {
        layout.points[3 * i] = 2.0f * randomFloat() - 1.0f;
        layout.points[3 * i + 1] = 2.0f * randomFloat() - 1.0f;
        layout.points[3 * i + 2] = 0.0f;
    }
}

float clamp01(float x)
{
    return std::clamp(x, 0.0f, 1.0f);
}

float square(float x)
{
    return x * x;
}

// A sine of theta radians through the table.
float sinTable(float theta)
{
    return tableSin(static_cast<float>(theta * kPerRadian));
}

// The point at distance q along the angle p (radians, through the table).
void placeOnCircle(float p, float q, float* point)
{
    const float u = static_cast<float>(p * PI_APPROX * 2.0 * kPerRadian);
    point[0] = q * tableSin(u);
    point[1] = q * tableSin(u + 0.25f);
}

// Variant A: every cell wanders on two nested sines of its index and the time, the bass and
// mids nudging the phases; then the cells are pulled onto a ring of radius 0.5.
void layoutA(Layout& layout, float t, float b0, float b2)
{
    randomState = kLayoutSeed;
    const float c = 0.2f * square(clamp01(0.1f * b0 - 0.1f));
    const float d = square(clamp01(0.1f * b2 - 0.1f));
    for (int i = 0; i < kCells; ++i) {
        const float fi = static_cast<float>(i);
        float r[8];
        for (float& x : r)
            x = randomFloat();
        const float a = 0.25f * r[0] * fi + 0.125f * r[1] * t;
        const float b = 0.5f * r[2] * fi - 0.25f * r[3] * t;
        const float p = sinTable(a - sinTable(b) + c);
        const float a2 = 0.25f * r[4] * fi + 0.125f * r[5] * t;
        const float b2b = 0.5f * r[6] * fi - 0.25f * r[7] * t;
        const float q = sinTable(a2 - sinTable(b2b) + d);
        placeOnCircle(p, q, &layout.points[3 * i]);
    }

    // The ring pull: beta 1 leaves the cells where they are, beta k crowds them onto the
    // ring (the louder the bass, the looser), beta below 0 turns the ring inside out.
    const float k = 0.1f + 0.015f * b0;
    const float e1 = ease(std::max(0.0f, t - 2.0f) * 0.25f);
    const float e2 = ease(std::fabs(7.0f - t));
    const float beta = (1.0f - e1 + e1 * k) - (1.0f - e2);
    for (int i = 0; i < kCells; ++i) {
        float* p = &layout.points[3 * i];
        const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        // A cell exactly at the centre has no direction to the ring; it stays put.
        if (length > 0.0f) {
            p[0] = beta * p[0] + (1.0f - beta) * 0.5f * p[0] / length;
            p[1] = beta * p[1] + (1.0f - beta) * 0.5f * p[1] / length;
        }
    }

    layout.points[0] = layout.points[1] = layout.points[2] = 0.0f; // the pupil
}

// Variant B: slower, index-ordered wandering, bent towards twelve moving attractors.
void layoutB(Layout& layout, float t, float b0, float b2)
{
    float attractors[kAttractors][2];
    randomState = kAttractorSeed;
    for (int j = 0; j < kAttractors; ++j) {
        const float fj = static_cast<float>(j);
        float r[4];
        for (float& x : r)
            x = randomFloat();
        attractors[j][0] = 0.5f * sinTable(5.42871f * fj + r[0] * t + sinTable(r[1] * t));
        attractors[j][1] = 0.5f * sinTable(3.74217f * fj + r[2] * t + sinTable(r[3] * t));
    }

    randomState = kLayoutSeed;
    const float c = 0.03f * square(clamp01(0.1f * b0 - 0.1f));
    const float d = 0.1f * square(clamp01(0.1f * b2 - 0.1f));
    for (int i = 0; i < kCells; ++i) {
        const float fi = static_cast<float>(i);
        float r[4];
        for (float& x : r)
            x = randomFloat();
        const float a = 0.025f * r[0] * t + 0.01f * fi;
        const float b = 0.1f * fi - 0.05f * r[1] * t;
        const float p = sinTable(a - sinTable(b) + c);
        const float a2 = 0.025f * r[2] * t + 0.01f * fi;
        const float b2b = 0.1f * fi - 0.05f * r[3] * t;
        const float q = sinTable(a2 - sinTable(b2b) + d);
        float* point = &layout.points[3 * i];
        placeOnCircle(p, q, point);

        // Every term from the position before attraction.
        const float x = point[0], y = point[1];
        for (const auto& a : attractors) {
            const float dx = a[0] - x, dy = a[1] - y;
            const float distanceSquared = dx * dx + dy * dy;
            if (std::sqrt(distanceSquared) > 0.001f) {
                point[0] += 0.1f * dx / distanceSquared;
                point[1] += 0.1f * dy / distanceSquared;
            }
        }
    }
}

// The part of the 2D view the eyelid leaves open, as a box around the almond: half-width
// w, half-height openness * w. Everything else in the viewport is under the lid (its
// strips reach 3w up and down, its side quads 2 across).
struct OpenBox {
    bool anything; // false: no mask, every cell may show
    double halfWidth, halfHeight;
};

// How far past the open box the cones are still drawn, in pixels of a 1280 x 720 picture.
constexpr double kMarginPixels = 4.0;

// Where a cell's cone lands in the 2D view: the model transform (aspect, zoom, turn,
// shrink) applied to its centre and its rim radius.
struct CellTransform {
    double cosTurn, sinTurn, scale, aspect;
};

// True when the cone's bounding box misses the open box by more than a few pixels, so
// the lid covers every pixel it could reach. Only then is the cone left out.
bool hiddenUnderLid(const float* p, const CellTransform& m, const OpenBox& open)
{
    constexpr double kMarginX = kMarginPixels * 2.0 / 1280.0, kMarginY = kMarginPixels * 2.0 / 720.0;
    const double x = m.scale * (m.cosTurn * p[0] - m.sinTurn * p[1]);
    const double y = m.aspect * m.scale * (m.sinTurn * p[0] + m.cosTurn * p[1]);
    const double rx = std::fabs(0.25 * m.scale), ry = std::fabs(m.aspect) * rx;
    return std::fabs(x) - rx > open.halfWidth + kMarginX || std::fabs(y) - ry > open.halfHeight + kMarginY;
}

// The pixels of the viewport a box of the 2D view covers, a few more on every side for
// the rasterizer's rounding (width or height 0: nothing).
struct PixelBox {
    int left, bottom, width, height;
};

PixelBox pixelsOf(const Viewport& v, double x0, double y0, double x1, double y1)
{
    constexpr int kRoom = 2;
    const double left = std::max(0.0, std::floor((x0 + 1.0) * 0.5 * v.width) - kRoom);
    const double right = std::min(double(v.width), std::ceil((x1 + 1.0) * 0.5 * v.width) + kRoom);
    const double bottom = std::max(0.0, std::floor((y0 + 1.0) * 0.5 * v.height) - kRoom);
    const double top = std::min(double(v.height), std::ceil((y1 + 1.0) * 0.5 * v.height) + kRoom);
    return {v.x + int(left), v.y + int(bottom), std::max(0, int(right - left)), std::max(0, int(top - bottom))};
}

// The open box and a few pixels around it: on a slit of an eye the zoomed cones would
// otherwise fill the whole picture under the lid.
PixelBox openBoxPixels(const Viewport& v, const OpenBox& open)
{
    const double marginX = kMarginPixels * 2.0 / v.width, marginY = kMarginPixels * 2.0 / v.height;
    const double x0 = std::max(-1.0, -open.halfWidth - marginX), x1 = std::min(1.0, open.halfWidth + marginX);
    const double y0 = std::max(-1.0, -open.halfHeight - marginY), y1 = std::min(1.0, open.halfHeight + marginY);
    const int left = v.x + static_cast<int>(std::floor((x0 + 1.0) * 0.5 * v.width));
    const int right = v.x + static_cast<int>(std::ceil((x1 + 1.0) * 0.5 * v.width));
    const int bottom = v.y + static_cast<int>(std::floor((y0 + 1.0) * 0.5 * v.height));
    const int top = v.y + static_cast<int>(std::ceil((y1 + 1.0) * 0.5 * v.height));
    return {left, bottom, std::max(0, right - left), std::max(0, top - bottom)};
}

PixelBox intersection(const PixelBox& a, const PixelBox& b)
{
    const int left = std::max(a.left, b.left), bottom = std::max(a.bottom, b.bottom);
    const int right = std::min(a.left + a.width, b.left + b.width);
    const int top = std::min(a.bottom + a.height, b.bottom + b.height);
    return {left, bottom, std::max(0, right - left), std::max(0, top - bottom)};
}

// One cone per cell: apex at depth 0.5, rim at depth 1, so the nearest centre wins.
// Cones wholly under the eyelid are skipped: their pixels are painted black by the lid
// anyway, and on a shut or narrow eye they are most of the fill. Each other cone is cut
// by a scissor to the box where it can still win against its neighbours, so the
// rasterizer never visits the pixels where a nearer cone hides it; the cones themselves
// and their order are as before, so every pixel that is drawn gets the same depth test.
void drawCells(const Layout& layout, bool blackPupil, const CellTransform& m, const OpenBox& open)
{
    static ReachBox reach[kCells];
    const bool cut = irisCutsCones;
    const bool lid = open.anything && irisSkipsHiddenCells;
    const Viewport v = currentViewport();
    const PixelBox eye = lid ? openBoxPixels(v, open) : PixelBox{v.x, v.y, v.width, v.height};
    if (cut)
        irisReach(layout.points, kCells, 0.25, std::atan2(m.sinTurn, m.cosTurn), m.scale, m.aspect, reach);
    if (cut || lid) {
        enableCap(GL_SCISSOR_TEST);
        glScissor(eye.left, eye.bottom, eye.width, eye.height);
    }
    for (int i = 0; i < kCells; ++i) {
        const float* p = &layout.points[3 * i];
        if (lid && hiddenUnderLid(p, m, open))
            continue;
        if (cut) {
            const PixelBox box = intersection(eye, pixelsOf(v, reach[i].x0, reach[i].y0, reach[i].x1, reach[i].y1));
            if (box.width == 0 || box.height == 0)
                continue;
            glScissor(box.left, box.bottom, box.width, box.height);
        }
        const float* c = &layout.colours[3 * i];
        if (i == 0 && blackPupil)
            glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        else
            glColor4f(0.1f + 0.9f * c[0], 0.1f + 0.9f * c[1], 0.1f + 0.9f * c[2], 1.0f);
        glPushMatrix();
        glTranslatef(p[0], p[1], 0.0f);
        discFan();
        glPopMatrix();
    }
    if (cut || lid)
        disableCap(GL_SCISSOR_TEST);
}

} // namespace

bool irisSkipsHiddenCells = true;
bool irisCutsCones = true;

void fillIrisTables()
{
    fillLayout(variantA);
    fillLayout(variantB);
}

const float* irisLayout(int variant, float t, float b0, float b2)
{
    Layout& layout = variant != 0 ? variantB : variantA;
    if (variant != 0)
        layoutB(layout, t, b0, b2);
    else
        layoutA(layout, t, b0, b2);
    return layout.points;
}

float irisZoom(float t)
{
    if (t >= 4.0f)
        return 1.0f;
    const float f = clamp01((4.0f - t) / 4.0f);
    return 1.0f + 40.0f * f * f * f * f;
}

float eyelidOpenness(float t)
{
    const double blink = std::pow(std::cos(2.0 * PI_APPROX * t) * 0.5 + 0.5, 512.0);
    return static_cast<float>(ease(t / 4.0f) - 0.9 * blink);
}

float eyelidWidth(float t)
{
    return square(std::max(0.0f, t * 0.5f - 3.0f)) + 1.0f - 0.75f * ease(t - 6.0f);
}

SceneOutline irisScene(float t, float, const int* options, int, Texture* target)
{
    const int variant = options ? options[0] : 0;
    const bool edges = options && options[1] != 0;

    // Start of frame: 2D view of sceneTarget with the depth test back on, since the
    // orthographic depth range maps the cones' z straight to depth.
    setup2D(0);
    enableCap(GL_DEPTH_TEST);
    setDepthMask(true);
    setDepthFunc(GL_LESS);

    // Background where no cone reaches; leaves the depth buffer alone.
    drawColourQuad(0.1f, 0.1f, 0.1f, 1.0f, RF_NO_DEPTH_TEST);

    // Model: round cells at 16:9, the pull back from 41 times, the slow turn, the final shrink.
    const float aspect = target != squareTarget ? kWideScale : 1.0f;
    if (target != squareTarget)
        glScalef(1.0f, kWideScale, 1.0f);
    const float m = irisZoom(t);
    glScalef(m, m, 1.0f);
    const float turn = 30.0f * t;
    glRotatef(turn, 0.0f, 0.0f, 1.0f);
    float v = 1.0f;
    if (t > kShrinkFrom) {
        v = 1.0f - square((t - kShrinkFrom) * 0.5f);
        glScalef(v, v, 1.0f);
    }

    // Cells, then the eyelid over them in the unzoomed 2D view.
    const bool masked = t < kMaskEnd;
    const float openness = eyelidOpenness(t), width = eyelidWidth(t);
    OpenBox open{false, 0.0, 0.0};
    // The lid reaches the whole viewport outside the almond only while 3w >= 1.
    if (masked && 3.0f * width >= 1.0f)
        open = {true, width, std::max(0.0f, openness) * width};
    const double radians = turn * PI_APPROX / 180.0;
    const CellTransform transform{std::cos(radians), std::sin(radians), double(m) * v, aspect};
    irisLayout(variant, t, bandEnergy[0], bandEnergy[2]);
    drawCells(variant != 0 ? variantB : variantA, variant == 0, transform, open);
    if (masked)
        drawEyelidMask(openness, width);

    // Edge pass: the outline fades in over block 0, then takes in 15 % of the grey picture.
    if (edges)
        return {true, clamp01(t), 0.15f * clamp01(t - 1.0f)};
    return kNoOutline;
}

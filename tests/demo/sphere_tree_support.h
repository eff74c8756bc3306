// What the sparkle scenes' suites share: the scenes' target, a frame painted before a
// scene that draws over it, the camera the GL matrices hold, and counting the sparkles
// the particle drawer is handed.
#pragma once

#include "demo/assets.h"
#include "engine/app/music/music.h"
#include "engine/base/gl.h"
#include "engine/graphics/geometry/particles.h"
#include "engine/graphics/render/frame.h"
#include "engine/graphics/render/gl_state.h"
#include "engine/graphics/render/viewport.h"
#include "engine/graphics/texture/texture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

inline Texture* sceneOutput()
{
    return &glowChain->levels[0];
}

inline void setBands(float b0, float b1, float b2, float b3)
{
    bandEnergy[0] = b0, bandEnergy[1] = b1, bandEnergy[2] = b2, bandEnergy[3] = b3;
}

// A uniform opaque picture in the output's viewport, as an earlier scene would leave it,
// with the depth buffer at `depth` and depth writes left off.
inline void paintFrame(float red, float green, float blue, float depth = 1.0f)
{
    resetFrameState(&clearOnly);
    currentTarget = sceneOutput();
    drawColourQuad(red, green, blue, 1.0f, 0x100);
    setDepthMask(true);
    glClearDepth(depth);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    setDepthMask(false);
}

inline std::array<float, 16> currentMatrix(GLenum which)
{
    std::array<float, 16> m{};
    glGetFloatv(which, m.data());
    return m;
}

// The eye position a look-at modelview holds: -R^T t.
inline std::array<double, 3> eyeFromModelView()
{
    const std::array<float, 16> m = currentMatrix(GL_MODELVIEW_MATRIX);
    std::array<double, 3> eye{};
    for (int j = 0; j < 3; ++j)
        eye[j] = -(double(m[4 * j]) * m[12] + double(m[4 * j + 1]) * m[13] + double(m[4 * j + 2]) * m[14]);
    return eye;
}

inline double length3(const std::array<double, 3>& v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Counts the particles the drawer hands to its batches while alive.
struct BatchCounter {
    static inline int64_t total = 0;
    static inline int batches = 0;
    BatchCounter()
    {
        total = 0;
        batches = 0;
        particleBatchObserver = [](const int32_t*, int32_t n) {
            total += n;
            ++batches;
        };
    }
    ~BatchCounter() { particleBatchObserver = nullptr; }
};

// RGBA pixels of the frame, bottom row first.
struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return rgba.data() + 4 * (size_t(y) * width + x); }
    int level(int x, int y) const
    {
        const uint8_t* p = at(x, y);
        return std::max({p[0], p[1], p[2]});
    }
    bool grey() const
    {
        for (size_t i = 0; i < rgba.size(); i += 4)
            if (rgba[i] != rgba[i + 1] || rgba[i] != rgba[i + 2])
                return false;
        return true;
    }
    int brightest() const
    {
        int m = 0;
        for (size_t i = 0; i < rgba.size(); i += 4)
            m = std::max({m, int(rgba[i]), int(rgba[i + 1]), int(rgba[i + 2])});
        return m;
    }
};

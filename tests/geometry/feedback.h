// Captures what a draw call hands to the rasterizer through GL feedback mode: every
// polygon's corners in window coordinates with their colour and unit-0 texture coordinate.
#pragma once

#include "engine/base/gl.h"

#include <gtest/gtest.h>

#include <vector>

// Order and number of fields match the 11 floats GL writes per GL_3D_COLOR_TEXTURE vertex in RGBA
// mode; captureFeedback copies them straight across.
struct FeedbackVertex {
    float x, y, z;
    float r, g, b, a;
    float s, t, p, q;
};

using FeedbackPolygon = std::vector<FeedbackVertex>;

template <class Draw> std::vector<FeedbackPolygon> captureFeedback(Draw draw)
{
    std::vector<GLfloat> buffer(1 << 21);
    // GL needs the buffer set before feedback mode is entered.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the floats written, or a negative value on overflow, which
    // skips the loop and gives an empty result.
    const GLint used = glRenderMode(GL_RENDER);
    std::vector<FeedbackPolygon> polygons;
    constexpr int kFloatsPerVertex = sizeof(FeedbackVertex) / sizeof(float);
    for (GLint i = 0; i < used;) {
        const GLint token = static_cast<GLint>(buffer[i++]);
        if (token == GL_POLYGON_TOKEN) {
            const int corners = static_cast<int>(buffer[i++]);
            FeedbackPolygon polygon(corners);
            // A triangle takes 35 floats: token, corner count, then 3 * 11.
            for (int c = 0; c < corners; ++c, i += kFloatsPerVertex)
                polygon[c] = *reinterpret_cast<const FeedbackVertex*>(&buffer[i]);
            polygons.push_back(polygon);
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            // Steps over the marker's single value.
            ++i;
        } else {
            // Other records have no length here to skip by, so parsing stops and keeps the
            // polygons already read.
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
    }
    return polygons;
}

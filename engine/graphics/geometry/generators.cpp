// Box, sphere and fan generators. Their arrays live on the heap for the life of the mesh
// (the builder keeps them by reference); the fan's arrays are static.
#include "engine/graphics/geometry/generators.h"

#include "engine/base/gl.h"
#include "engine/base/mathx.h"

#include <cmath>
#include <cstdlib>

namespace
{

// Corner signs of the box's 24 vertices, four per face, in face order +y, -y, -z, +z, +x, -x.
constexpr float kBoxCorners[24][3] = {
    {-1, 1, -1},  {1, 1, -1},  {1, 1, 1},  {-1, 1, 1},  // y = +h
    {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}, // y = -h
    {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, // z = -h
    {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1},  // z = +h
    {1, -1, -1},  {1, -1, 1},  {1, 1, 1},  {1, 1, -1},  // x = +h
    {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}, // x = -h
};

constexpr int32_t kBoxTriangles[12][3] = {
    {0, 2, 1},    {0, 3, 2},    {4, 5, 6},    {4, 6, 7},    {8, 10, 9},   {8, 11, 10},
    {12, 13, 14}, {12, 14, 15}, {16, 18, 17}, {16, 19, 18}, {20, 21, 22}, {20, 22, 23},
};

constexpr float kFaceTexCoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// -1 until the first call has compiled the list.
int32_t fanList = -1;
float fanVertices[18 * 3];
uint32_t fanIndices[18];

} // namespace

Mesh* buildBoxMesh(float halfSize, RenderFlags flags)
{
    float* positions = static_cast<float*>(std::malloc(24 * 3 * sizeof(float)));
    float* texCoords = static_cast<float*>(std::malloc(24 * 3 * sizeof(float)));
    int32_t* triangles = static_cast<int32_t*>(std::malloc(12 * 3 * sizeof(int32_t)));
    for (int v = 0; v < 24; ++v) {
        for (int k = 0; k < 3; ++k)
            positions[3 * v + k] = kBoxCorners[v][k] * halfSize;
        texCoords[3 * v] = kFaceTexCoords[v % 4][0];
        texCoords[3 * v + 1] = kFaceTexCoords[v % 4][1];
        texCoords[3 * v + 2] = 0.0f;
    }
    for (int t = 0; t < 12; ++t)
        for (int k = 0; k < 3; ++k)
            triangles[3 * t + k] = kBoxTriangles[t][k];
    return buildMesh(triangles, positions, texCoords, nullptr, nullptr, nullptr, 24, 12, 0, flags);
}

Mesh* buildSphereMesh(int slices, int stacks, RenderFlags flags)
{
    const int S = slices;
    const int T = stacks;
    const int numVertices = (S + 1) * (T + 1);
    const int numTriangles = 2 * S * T;
    float* positions = static_cast<float*>(std::malloc(size_t(numVertices) * 3 * sizeof(float)));
    float* texCoords = static_cast<float*>(std::malloc(size_t(numVertices) * 3 * sizeof(float)));
    int32_t* triangles =
        static_cast<int32_t*>(std::malloc(size_t(numTriangles > 0 ? numTriangles : 1) * 3 * sizeof(int32_t)));
    for (int i = 0; i <= T; ++i) {
        // The angles are rounded to single precision before the sine and cosine, which is
        // why row T is a tiny ring rather than a point and column S misses column 0 slightly.
        const float phi = static_cast<float>(i * PI_APPROX / T);
        for (int j = 0; j <= S; ++j) {
            const float theta = static_cast<float>(2 * j * PI_APPROX / S);
            float* p = positions + 3 * (i * (S + 1) + j);
            p[0] = static_cast<float>(std::sin(double(phi)) * std::sin(double(theta)));
            p[1] = static_cast<float>(std::cos(double(phi)));
            p[2] = static_cast<float>(std::sin(double(phi)) * std::cos(double(theta)));
            float* c = texCoords + 3 * (i * (S + 1) + j);
            c[0] = static_cast<float>(double(j) / S);
            c[1] = static_cast<float>(double(i) / T);
            c[2] = 0.0f;
        }
    }
    int32_t* out = triangles;
    for (int i = 0; i < T; ++i) {
        for (int j = 0; j < S; ++j) {
            const int32_t e = i * (S + 1) + j;
            const int32_t f = e + S + 1;
            *out++ = e, *out++ = f, *out++ = f + 1;
            *out++ = e, *out++ = f + 1, *out++ = e + 1;
        }
    }
    return buildMesh(triangles, positions, texCoords, nullptr, nullptr, nullptr, numVertices, numTriangles, 0, flags);
}

void discFan()
{
    if (fanList != -1) {
        glCallList(static_cast<GLuint>(fanList));
        return;
    }
    fanVertices[0] = fanVertices[1] = fanVertices[2] = 0.0f;
    for (int k = 1; k < 18; ++k) {
        const float a = static_cast<float>((k - 1) * 0.0625 * PI_APPROX * 2);
        fanVertices[3 * k] = static_cast<float>(0.25 * std::sin(double(a)));
        fanVertices[3 * k + 1] = static_cast<float>(0.25 * std::cos(double(a)));
        fanVertices[3 * k + 2] = 1.0f;
    }
    for (uint32_t k = 0; k < 18; ++k)
        fanIndices[k] = k;
    fanList = static_cast<int32_t>(glGenLists(1));
    glNewList(static_cast<GLuint>(fanList), GL_COMPILE);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, fanVertices);
    glDrawElements(GL_TRIANGLE_FAN, 18, GL_UNSIGNED_INT, fanIndices);
    glPopClientAttrib();
    glEndList();
}

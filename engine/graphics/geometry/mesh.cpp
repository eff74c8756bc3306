// The mesh builder: normals, derived coordinates and colours, and the two ways a mesh is
// compiled into its display list (vertex arrays, or one call per corner when the mesh is
// flat-shaded or needs its texture seams repaired per triangle).
#include "engine/graphics/geometry/mesh.h"

#include "engine/base/gl.h"
#include "engine/base/globals.h"
#include "engine/base/hooks.h"
#include "engine/graphics/render/gl_state.h"
#include "engine/graphics/render/viewport.h"

#include <cmath>
#include <cstdlib>

namespace
{

// 1 / length as the single-precision factor the normals are scaled by, or 0 when the
// length is zero or so small that the factor would not be finite.
float inverseLength(float x, float y, float z)
{
    // Squaring in double keeps tiny or huge float components from underflowing or overflowing, so
    // the length is zero only when x, y and z all are.
    const double length = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
    if (length == 0.0)
        return 0.0f;
    const float inverse = static_cast<float>(1.0 / length);
    return std::isfinite(inverse) ? inverse : 0.0f;
}

float* allocateFloats(int32_t count)
{
    // At least one element is requested, because calloc may return null for a size of zero.
    return static_cast<float*>(std::calloc(count > 0 ? count : 1, sizeof(float)));
}

// Both values are single precision: the comparisons must match a float pipeline exactly,
// so that an s of exactly 0.2 (stored as 0.2f) is never shifted.
constexpr float kSeamJump = 0.8f;
constexpr float kSeamLow = 0.19999999f;

// Tests all three edges with a strict comparison, so a gap of exactly kSeamJump doesn't count. For
// (0.95, 0.02, 0.1) the first gap is 0.93, which marks the triangle as crossing the seam.
bool coordinateJumps(const float c[3])
{
    return std::fabs(c[0] - c[1]) > kSeamJump || std::fabs(c[1] - c[2]) > kSeamJump ||
           std::fabs(c[2] - c[0]) > kSeamJump;
}

void liftLowValues(float c[3])
{
    for (int k = 0; k < 3; ++k)
        if (c[k] < kSeamLow)
            c[k] += 1.0f;
}

// Emits each corner separately, so a vertex shared by two triangles can carry a different normal
// or texture coordinate in each. The mesh's normals and its list name must already exist.
void compileImmediate(const Mesh* mesh, RenderFlags flags)
{
    const bool flat = flags & RF_FLAT;
    const bool seamFix = flags & MF_SEAM_FIX;
    glNewList(mesh->displayList, GL_COMPILE);
    glBegin(GL_TRIANGLES);
    for (int32_t t = 0; t < mesh->numTriangles; ++t) {
        const int32_t* v = mesh->triangles + 3 * t;
        if (flat) {
            float n[3];
            // The face normal comes from the drawing indices, even when the mesh has
            // normalTriangles.
            faceNormal(mesh->positions + 3 * v[0], mesh->positions + 3 * v[1], mesh->positions + 3 * v[2], n);
            glNormal3fv(n);
        }
        // Local copies, so a repair changes this triangle alone and leaves the shared coordinate
        // array as it was.
        float s[3] = {0, 0, 0};
        float tc[3] = {0, 0, 0};
        if (mesh->texCoords) {
            for (int k = 0; k < 3; ++k) {
                s[k] = mesh->texCoords[3 * v[k]];
                tc[k] = mesh->texCoords[3 * v[k] + 1];
            }
            if (seamFix)
                repairSeam(s, tc);
        }
        for (int k = 0; k < 3; ++k) {
            if (!flat)
                glNormal3fv(mesh->normals + 3 * v[k]);
            if (mesh->texCoords) {
                // The same pair on all four units, in the order 3, 2, 0, 1.
                glMultiTexCoord2fARB(GL_TEXTURE3_ARB, s[k], tc[k]);
                glMultiTexCoord2fARB(GL_TEXTURE2_ARB, s[k], tc[k]);
                glMultiTexCoord2fARB(GL_TEXTURE0_ARB, s[k], tc[k]);
                glMultiTexCoord2fARB(GL_TEXTURE1_ARB, s[k], tc[k]);
            }
            if (mesh->colours)
                glColor3fv(mesh->colours + 3 * v[k]);
            // The position goes last: glVertex emits the corner with whatever normal, coordinates
            // and colour are current at that moment.
            glVertex3fv(mesh->positions + 3 * v[k]);
        }
    }
    glEnd();
    glEndList();
}

} // namespace

void faceNormal(const float* p0, const float* p1, const float* p2, float* out)
{
    // Both edges start at p2. With p0 = (1, 0, 0), p1 = (0, 1, 0) and p2 at the origin, the cross
    // product is (0, 0, 1); swapping p0 and p1 flips its sign.
    const float u[3] = {p0[0] - p2[0], p0[1] - p2[1], p0[2] - p2[2]};
    const float v[3] = {p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]};
    const float n[3] = {u[1] * v[2] - v[1] * u[2], u[2] * v[0] - v[2] * u[0], u[0] * v[1] - v[0] * u[1]};
    const float inverse = inverseLength(n[0], n[1], n[2]);
    for (int k = 0; k < 3; ++k)
        out[k] = n[k] * inverse;
}

void computeVertexNormals(Mesh* mesh)
{
    float* normals = mesh->normals;
    // Clearing first lets the function run again on the same mesh without adding to the old
    // normals.
    for (int32_t i = 0; i < 3 * mesh->numVertices; ++i)
        normals[i] = 0.0f;
    // The replacement list is walked with the same numTriangles, so it must hold as many triangles
    // as the drawing list.
    const int32_t* triangles = mesh->normalTriangles ? mesh->normalTriangles : mesh->triangles;
    for (int32_t t = 0; t < mesh->numTriangles; ++t) {
        const int32_t* v = triangles + 3 * t;
        float n[3];
        faceNormal(mesh->positions + 3 * v[0], mesh->positions + 3 * v[1], mesh->positions + 3 * v[2], n);
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                normals[3 * v[c] + k] += n[k];
    }
    // Copies the raw sums, before they are normalised, so target and source end up with the same
    // sum. Pairs run in order, so a source that was an earlier pair's target passes on the copied
    // value. Without normalTriangles the pairs are ignored.
    if (mesh->normalTriangles && mesh->sharedNormals) {
        for (int32_t i = 0; i < mesh->numSharedNormals; ++i) {
            const int32_t target = mesh->sharedNormals[2 * i];
            const int32_t source = mesh->sharedNormals[2 * i + 1];
            for (int k = 0; k < 3; ++k)
                normals[3 * target + k] = normals[3 * source + k];
        }
    }
    for (int32_t i = 0; i < mesh->numVertices; ++i) {
        float* n = normals + 3 * i;
        float inverse = inverseLength(n[0], n[1], n[2]);
        // Opposite faces can also cancel here: (0, 0, 1) plus (0, 0, -1) leaves nothing to
        // normalise.
        if (inverse == 0.0f) {
            const float* p = mesh->positions + 3 * i;
            inverse = inverseLength(p[0], p[1], p[2]);
            if (inverse == 0.0f) {
                n[0] = 0.0f, n[1] = 1.0f, n[2] = 0.0f;
                // The fallback is already unit length, and inverse is still 0, so scaling would
                // wipe it out.
                continue;
            }
            n[0] = p[0], n[1] = p[1], n[2] = p[2];
        }
        for (int k = 0; k < 3; ++k)
            n[k] *= inverse;
    }
}

// s and t are judged separately. An s of (0.95, 0.02, 0.1) becomes (0.95, 1.02, 1.1), cutting the
// widest gap from 0.93 to 0.15; under a repeating texture the lifted values sample the same
// texels.
void repairSeam(float s[3], float t[3])
{
    const bool sJumps = coordinateJumps(s);
    const bool tJumps = coordinateJumps(t);
    if (sJumps)
        liftLowValues(s);
    if (tJumps)
        liftLowValues(t);
}

void compileMeshArrays(uint32_t list, const float* positions, const float* normals, const float* texCoords,
                       const float* colours, const int32_t* triangles, int32_t numTriangles)
{
    pushStateAttrib(0x000FFFFF);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    disableClientArrays();
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, normals);
    if (texCoords) {
        // Every unit reads the same coordinates; unit 0 is left client-active.
        for (int unit = 3; unit >= 0; --unit) {
            // glTexCoordPointer and the enable act on the client-active unit, so the unit has to
            // be selected first.
            glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(3, GL_FLOAT, 0, texCoords);
        }
    }
    if (colours) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(3, GL_FLOAT, 0, colours);
    }
    // Client array state is never compiled into a list, so it is set up beforehand. glDrawElements
    // reads the arrays while compiling, and the list keeps its own copy of the vertex data.
    glNewList(list, GL_COMPILE);
    glDrawElements(GL_TRIANGLES, numTriangles * 3, GL_UNSIGNED_INT, triangles);
    glEndList();
    glPopClientAttrib();
    popStateAttrib();
}

Mesh* buildMesh(const int32_t* triangles, const float* positions, const float* texCoords, const float* colours,
                const int32_t* normalTriangles, const int32_t* sharedNormals, int32_t numVertices, int32_t numTriangles,
                int32_t numSharedNormals, RenderFlags flags)
{
    flags &= MESH_BUILD_MASK;
    Mesh* mesh = static_cast<Mesh*>(std::calloc(1, sizeof(Mesh)));
    mesh->numVertices = numVertices;
    mesh->numTriangles = numTriangles;
    mesh->triangles = triangles;
    mesh->positions = positions;
    mesh->texCoords = texCoords;
    mesh->colours = colours;
    mesh->normalTriangles = normalTriangles;
    mesh->sharedNormals = sharedNormals;
    mesh->numSharedNormals = numSharedNormals;
    mesh->normals = allocateFloats(3 * numVertices);
    // Must run before the derived coordinates and colours below, which read the finished normals.
    computeVertexNormals(mesh);

    if (!texCoords && (flags & MF_NORMAL_TEXCOORDS)) {
        float* derived = allocateFloats(3 * numVertices);
        for (int32_t i = 0; i < numVertices; ++i) {
            const float* n = mesh->normals + 3 * i;
            // The angle around the y axis becomes s: a normal along +z gives 0.5, +x gives 0.75
            // and -x gives 0.25. It wraps between 0 and 1 at -z, where triangles can need the seam
            // repair.
            derived[3 * i] = static_cast<float>(std::atan2(double(n[0]), double(n[2])) / 6.283165307179586 + 0.5);
            derived[3 * i + 1] = n[1] * 0.5f + 0.5f;
            derived[3 * i + 2] = 0.0f;
        }
        mesh->texCoords = derived;
    }
    if (!colours && (flags & MF_NORMAL_COLOURS)) {
        float* derived = allocateFloats(3 * numVertices);
        // Maps each component from -1..1 to 0..1, so the normal (0, 1, 0) becomes the colour (0.5,
        // 1, 0.5).
        for (int32_t i = 0; i < 3 * numVertices; ++i)
            derived[i] = mesh->normals[i] * 0.5f + 0.5f;
        mesh->colours = derived;
    }

    mesh->displayList = glGenLists(1);
    // Either flag needs per-corner data, which indexed arrays with one entry per vertex cannot
    // express.
    if (flags & (RF_FLAT | MF_SEAM_FIX))
        compileImmediate(mesh, flags);
    else
        compileMeshArrays(mesh->displayList, mesh->positions, mesh->normals, mesh->texCoords, mesh->colours,
                          mesh->triangles, mesh->numTriangles);
    plixAssetCreated();
    return mesh;
}

// Normals and coordinates were fixed when the list was compiled, so passing RF_FLAT or MF_SEAM_FIX
// here cannot change them.
void drawMesh(const Mesh* mesh, RenderFlags flags)
{
    pushAllState();
    applyRenderFlags(flags);
    glCallList(mesh->displayList);
    polygonCount += mesh->numTriangles;
    // Counts stored vertices, not corners drawn: a mesh from buildBoxMesh adds 24, though its 12
    // triangles have 36 corners.
    vertexCount += mesh->numVertices;
    popAllState();
}

// The glow as program passes. The blended passes add one term at a time into an 8-bit
// colour buffer: each term is rounded to 8 bits as it is written, and the buffer
// saturates at 1. A program that rounds each term the same way before it adds them, and
// leaves the final clamp to the colour buffer, writes the same bytes in one pass.
//
// The rounding is the rasterizer's own (measured against it on a million values):
// x * 255/256 in single precision, then to the nearest multiple of 1/256, ties to even.
//
// The taps' coordinates are computed per vertex as the blended passes compute them (the
// corner plus the tap's offset, then times the texture's scale), so that they are
// interpolated from the same values. Like the blended passes, every pass draws in the
// lower-left corner of the back buffer and is copied into its level; the back buffer
// around it is left as it is (not cleared per level), since the composition clears it.
#include "engine/graphics/render/glow_programs.h"

#include "engine/base/gl.h"
#include "engine/base/mathx.h"
#include "engine/graphics/render/flags.h"
#include "engine/graphics/render/frame.h"
#include "engine/graphics/render/gl_state.h"
#include "engine/graphics/render/quads.h"
#include "engine/graphics/render/shaders.h"
#include "engine/graphics/render/viewport.h"
#include "engine/graphics/texture/texture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

GlowPath glowPath = GlowPath::Programs;

namespace
{

constexpr int kMaxTaps = 16; // two taps to a four-float coordinate, eight coordinates
constexpr float kRounding[4] = {0.99609375f, 32768.0f, 32768.0f, 256.0f / 255.0f};

// A vertex program that hands on the taps' coordinates, two to a four-float coordinate,
// as the draw gives them.
struct TapVertexProgram {
    int taps = 0;
    ShaderProgram* program = nullptr;
    ShaderParameter* modelViewProj = nullptr;
};

struct BlurProgram {
    int taps = 0;
    ShaderProgram* program = nullptr;
    ShaderParameter* source = nullptr;
    ShaderParameter* colour = nullptr;
    ShaderParameter* rounding = nullptr;
};

struct SquareProgram {
    int squarings = 0;
    ShaderProgram* program = nullptr;
    ShaderParameter* blurred = nullptr;
};

struct ComposeProgram {
    int count = 0, skip = 0;
    ShaderProgram* program = nullptr;
    ShaderParameter* levels[16] = {};
    ShaderParameter* first = nullptr;
    ShaderParameter* weight = nullptr;
    ShaderParameter* rounding = nullptr;
};

struct GlowPrograms {
    ShaderContext* context = nullptr; // the runtime the programs belong to
    // Deques: a program found stays where it is while later ones are added.
    std::deque<TapVertexProgram> vertex;
    std::deque<BlurProgram> blur;
    std::deque<SquareProgram> square;
    std::deque<ComposeProgram> compose;
    Texture* scratch = nullptr; // level 1 before its squaring
    const TextureChain* chain = nullptr;
};

GlowPrograms programs;

PFNGLMULTITEXCOORD4FARBPROC multiTexCoord4f = nullptr;

// ---- Program texts -------------------------------------------------------------------

// What the colour buffer keeps of x (0..1), in 1/255 steps: x * 255/256 in single
// precision, plus 2^15, whose neighbours in single precision lie 1/256 apart, so the sum
// is rounded to a multiple of 1/256 with ties to even; minus 2^15 again, times 256/255.
// The constants come in as parameters, round = (255/256, 2^15, 2^15, 256/255), the two
// 2^15 apart, so that no compiler can see that the addition and subtraction cancel.
const char* const kRoundingFunction = "float4 kept(float4 x, float4 round)\n"
                                      "{\n"
                                      "    float4 n = (x * round.x + round.y) - round.z;\n"
                                      "    return n * round.w;\n"
                                      "}\n";

int coordinates(int taps)
{
    return (taps + 1) / 2;
}

std::string tapVertexText(int taps)
{
    const int n = coordinates(taps);
    std::string s = "struct taps_out {\n    float4 position : POSITION;\n";
    for (int k = 0; k < n; ++k)
        s += "    float4 tap" + std::to_string(k) + " : TEXCOORD" + std::to_string(k) + ";\n";
    s += "};\ntaps_out main(float4 position : POSITION";
    for (int k = 0; k < n; ++k)
        s += ", float4 in" + std::to_string(k) + " : TEXCOORD" + std::to_string(k);
    s += ", uniform float4x4 modelViewProj)\n{\n    taps_out OUT;\n    OUT.position = mul(modelViewProj, position);\n";
    for (int k = 0; k < n; ++k)
        s += "    OUT.tap" + std::to_string(k) + " = in" + std::to_string(k) + ";\n";
    s += "    return OUT;\n}\n";
    return s;
}

std::string tapInputs(int taps)
{
    std::string s;
    for (int k = 0; k < coordinates(taps); ++k)
        s += "float4 tap" + std::to_string(k) + " : TEXCOORD" + std::to_string(k) + ", ";
    return s;
}

std::string tapCoordinate(int j)
{
    return "tap" + std::to_string(j / 2) + (j % 2 ? ".zw" : ".xy");
}

std::string blurText(int taps)
{
    std::string s = kRoundingFunction;
    s += "float4 main(" + tapInputs(taps) +
         "uniform sampler2D source, uniform float4 colour, uniform float4 round) : COLOR0\n{\n";
    s += "    float4 sum = float4(0.0, 0.0, 0.0, 0.0);\n";
    for (int j = 0; j < taps; ++j)
        s += "    sum = sum + kept(tex2D(source, " + tapCoordinate(j) + ") * colour, round);\n";
    s += "    return sum;\n}\n";
    return s;
}

// The blended squaring multiplies the 8-bit buffer by the 8-bit texel: a * b / 255,
// rounded as the rasterizer's fixed-point multiply rounds it.
std::string squareText(int squarings)
{
    std::string s = "float4 main(float4 tap0 : TEXCOORD0, uniform sampler2D blurred) : COLOR0\n{\n"
                    "    float4 s = floor(tex2D(blurred, tap0.xy) * 255.0 + 0.5);\n"
                    "    float4 d = s;\n"
                    "    float4 ab;\n";
    for (int n = 0; n < squarings; ++n)
        s += "    ab = d * s;\n    d = floor((ab + floor(ab / 256.0) + 128.0) / 256.0);\n";
    s += "    return d / 255.0;\n}\n";
    return s;
}

bool composed(int level, int skip)
{
    return level == 0 || level > skip;
}

std::string composeText(int count, int skip)
{
    std::string s = kRoundingFunction;
    s += "float4 main(float4 tap0 : TEXCOORD0";
    for (int i = 0; i < count; ++i)
        if (composed(i, skip))
            s += ", uniform sampler2D level" + std::to_string(i);
    s += ", uniform float4 first, uniform float4 weight, uniform float4 round) : COLOR0\n{\n";
    s += "    float4 sum = kept(tex2D(level0, tap0.xy) * first, round);\n";
    for (int i = 1; i < count; ++i)
        if (composed(i, skip))
            s += "    sum = sum + kept(tex2D(level" + std::to_string(i) + ", tap0.xy) * weight, round);\n";
    s += "    return sum;\n}\n";
    return s;
}

// ---- Loading ---------------------------------------------------------------------------

ShaderProgram* load(const std::string& text, ShaderProfile profile)
{
    ShaderProgram* program = shaderProgramCreate(cgContext, text.c_str(), profile);
    if (!program)
        return nullptr;
    shaderProgramLoad(program);
    ShaderError error = ShaderError::None;
    shaderLastError(&error);
    return error == ShaderError::None ? program : nullptr;
}

bool runtimeReady()
{
    return cgContext && vertexProfile != ShaderProfile::None && fragmentProfile != ShaderProfile::None &&
           programs.context == cgContext;
}

// The program of `list` that `matches` picks, made by `make` the first time it is asked
// for. One that failed to load stays in the list as failed, so it is not tried again; the
// deque keeps the pointers handed out valid as the list grows.
template <class Program, class Matches, class Make>
const Program* cached(std::deque<Program>& list, Matches matches, Make make)
{
    for (const Program& p : list)
        if (matches(p))
            return p.program ? &p : nullptr;
    list.push_back(make());
    return list.back().program ? &list.back() : nullptr;
}

const TapVertexProgram* tapVertex(int taps)
{
    return cached(
        programs.vertex, [&](const TapVertexProgram& p) { return p.taps == taps; },
        [&] {
            TapVertexProgram p;
            p.taps = taps;
            p.program = load(tapVertexText(taps), vertexProfile);
            if (p.program)
                p.modelViewProj = shaderNamedParameter(p.program, "modelViewProj");
            return p;
        });
}

const BlurProgram* blur(int taps)
{
    return cached(
        programs.blur, [&](const BlurProgram& p) { return p.taps == taps; },
        [&] {
            BlurProgram p;
            p.taps = taps;
            p.program = load(blurText(taps), fragmentProfile);
            if (p.program) {
                p.source = shaderNamedParameter(p.program, "source");
                p.colour = shaderNamedParameter(p.program, "colour");
                p.rounding = shaderNamedParameter(p.program, "round");
            }
            return p;
        });
}

const SquareProgram* square(int squarings)
{
    return cached(
        programs.square, [&](const SquareProgram& p) { return p.squarings == squarings; },
        [&] {
            SquareProgram p;
            p.squarings = squarings;
            p.program = load(squareText(squarings), fragmentProfile);
            if (p.program)
                p.blurred = shaderNamedParameter(p.program, "blurred");
            return p;
        });
}

const ComposeProgram* compose(int count, int skip)
{
    return cached(
        programs.compose, [&](const ComposeProgram& p) { return p.count == count && p.skip == skip; },
        [&] {
            ComposeProgram p;
            p.count = count;
            p.skip = skip;
            p.program = load(composeText(count, skip), fragmentProfile);
            if (p.program) {
                for (int i = 0; i < count; ++i)
                    if (composed(i, skip))
                        p.levels[i] = shaderNamedParameter(p.program, ("level" + std::to_string(i)).c_str());
                p.first = shaderNamedParameter(p.program, "first");
                p.weight = shaderNamedParameter(p.program, "weight");
                p.rounding = shaderNamedParameter(p.program, "round");
            }
            return p;
        });
}

// Level 1 before its squaring: a texture of level 1's size read texel for texel.
Texture* scratchFor(const TextureChain* chain)
{
    if (programs.scratch && programs.chain == chain)
        return programs.scratch;
    const Texture& level1 = chain->levels[1];
    auto* t = new Texture(level1);
    t->mode = TF_NO_MIPMAP | TF_NEAREST | TF_CLAMP; // copies bind it with its mode
    glGenTextures(1, &t->name);
    glBindTexture(GL_TEXTURE_2D, t->name);
    std::vector<uint8_t> zeros(static_cast<size_t>(t->width) * t->height * 4, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, colourBufferFormat(), t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 zeros.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    programs.scratch = t;
    programs.chain = chain;
    return t;
}

// ---- Passes ----------------------------------------------------------------------------

// The filtering and wrapping a blended pass would have bound the texture with.
void setSampling(const Texture& texture, RenderFlags flags)
{
    glBindTexture(GL_TEXTURE_2D, texture.name);
    setTextureParameters(flags | texture.mode);
}

void flatState()
{
    disableCap(GL_LIGHTING);
    disableCap(GL_FOG);
    disableCap(GL_DEPTH_TEST);
    disableCap(GL_CULL_FACE);
    disableCap(GL_ALPHA_TEST);
    disableCap(GL_BLEND);
    setDepthMask(false);
}

// The full viewport as one polygon, with each tap's coordinates as the blended passes
// give them to the GL: the corner plus the tap's offset, times the texture's scale.
struct Taps {
    const float* ds;
    const float* dt;
    int taps;
    const Texture* source;
};

void tapCoordinates(float u, float v, const void* context)
{
    const Taps& t = *static_cast<const Taps*>(context);
    for (int k = 0; k < coordinates(t.taps); ++k) {
        const int a = 2 * k, b = std::min(2 * k + 1, t.taps - 1);
        multiTexCoord4f(GL_TEXTURE0_ARB + k, (u + t.ds[a]) * t.source->scaleS, (v + t.dt[a]) * t.source->scaleT,
                        (u + t.ds[b]) * t.source->scaleS, (v + t.dt[b]) * t.source->scaleT);
    }
}

void drawTaps(const float* ds, const float* dt, int taps, const Texture& source)
{
    const Taps t = {ds, dt, taps, &source};
    drawQuadWith(GL_POLYGON, kScreenRect, tapCoordinates, &t);
}

void bindTaps(const TapVertexProgram& v)
{
    shaderSetStateMatrix(v.modelViewProj, StateMatrix::ModelViewProjection);
    shaderBindProgram(v.program);
    shaderEnableProfile(vertexProfile);
}

void unbind()
{
    shaderDisableProfile(fragmentProfile);
    shaderDisableProfile(vertexProfile);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

// Draws the taps-point blur of source in the viewport of destination's size and copies
// it into into (destination itself, or the scratch texture before the squaring).
void blurPass(const Texture& source, const Texture& destination, const Texture& into, float radius, int taps,
              const float colour[4], const TapVertexProgram& v, const BlurProgram& f)
{
    currentTarget = const_cast<Texture*>(&destination);
    setOrthoViewport();
    float ds[kMaxTaps], dt[kMaxTaps];
    for (int j = 0; j < taps; ++j) {
        const double theta = j * 2.0 * PI_APPROX / taps;
        ds[j] = static_cast<float>(std::sin(theta) * radius / destination.width);
        dt[j] = static_cast<float>(std::cos(theta) * radius / destination.height);
    }
    setSampling(source, TF_CLAMP);
    bindTaps(v);
    shaderSetTexture(f.source, source.name);
    shaderSetFloats(f.colour, colour, 4);
    shaderSetFloats(f.rounding, kRounding, 4);
    shaderBindProgram(f.program);
    shaderEnableProfile(fragmentProfile);
    shaderEnableTexture(f.source);
    drawTaps(ds, dt, taps, source);
    shaderDisableTexture(f.source);
    unbind();
    copyFrameToTarget(&into);
}

void squarePass(const Texture& blurred, const Texture& level1, const TapVertexProgram& v, const SquareProgram& f)
{
    currentTarget = const_cast<Texture*>(&level1);
    setOrthoViewport();
    bindTaps(v);
    shaderSetTexture(f.blurred, blurred.name);
    shaderBindProgram(f.program);
    shaderEnableProfile(fragmentProfile);
    shaderEnableTexture(f.blurred);
    const float zero = 0.0f;
    drawTaps(&zero, &zero, 1, blurred);
    shaderDisableTexture(f.blurred);
    unbind();
    copyFrameToTarget(&level1);
}

// A colour as the GL's vertex stage hands it on: clamped to 0..1.
float vertexColour(float c)
{
    return std::clamp(c, 0.0f, 1.0f);
}

// The first draw of a pair of programs links them; done here, at load time.
void warmUp(ShaderProgram* vertex, ShaderProgram* fragment)
{
    shaderBindProgram(vertex);
    shaderEnableProfile(vertexProfile);
    shaderBindProgram(fragment);
    shaderEnableProfile(fragmentProfile);
    shaderDisableProfile(fragmentProfile);
    shaderDisableProfile(vertexProfile);
}

// What the blended passes leave behind in the state the pops do not restore.
void leaveBlendedPassState()
{
    setBlendFunc(GL_ONE, GL_ONE);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

} // namespace

bool loadGlowPrograms(const TextureChain* chain)
{
    // A new runtime means a new context: nothing made for the old one is valid.
    programs = GlowPrograms{};
    if (!cgContext || !chain || chain->count < 2)
        return false;
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    if (units < chain->count)
        return false;
    multiTexCoord4f = reinterpret_cast<PFNGLMULTITEXCOORD4FARBPROC>(plixGetProcAddress("glMultiTexCoord4fARB"));
    if (!multiTexCoord4f)
        return false;
    programs.context = cgContext;
    const TapVertexProgram* taps = tapVertex(9);
    const TapVertexProgram* single = tapVertex(1);
    const BlurProgram* b = blur(9);
    const SquareProgram* sq = square(1);
    const ComposeProgram* c = compose(chain->count, 1);
    if (!taps || !single || !b || !sq || !c) {
        programs.context = nullptr;
        return false;
    }
    warmUp(taps->program, b->program);
    warmUp(single->program, sq->program);
    warmUp(single->program, c->program);
    scratchFor(chain);
    return true;
}

bool buildGlowWithPrograms(const TextureChain* chain, int squarings, float radius, int taps, const float tint[4])
{
    if (glowPath != GlowPath::Programs || !runtimeReady() || taps < 1 || taps > kMaxTaps || chain->count < 2)
        return false;
    const TapVertexProgram* v = tapVertex(taps);
    const TapVertexProgram* single = tapVertex(1);
    const BlurProgram* f = blur(taps);
    const SquareProgram* sq = squarings > 0 ? square(squarings) : nullptr;
    if (!v || !single || !f || (squarings > 0 && !sq))
        return false;
    Texture* scratch = squarings > 0 ? scratchFor(chain) : nullptr;

    copyFrameToTarget(&chain->levels[0]);
    pushAllState();
    flatState();
    const float share = 1.0f / static_cast<float>(taps);
    for (int i = 0; i + 1 < chain->count; ++i) {
        float colour[4] = {share, share, share, share};
        if (i == 0) {
            for (int c = 0; c < 4; ++c)
                colour[c] = vertexColour(tint[c] * share);
        }
        const Texture& source = chain->levels[i];
        const Texture& destination = chain->levels[i + 1];
        const bool squared = i == 0 && squarings > 0;
        blurPass(source, destination, squared ? *scratch : destination, radius, taps, colour, *v, *f);
        if (squared)
            squarePass(*scratch, destination, *single, *sq);
    }
    // The last level was the last one copied, and copies bind with the level's own mode.
    setSampling(chain->levels[chain->count - 1], 0);
    popAllState();
    leaveBlendedPassState();
    currentTarget = &chain->levels[chain->count - 1];
    return true;
}

bool drawGlowWithPrograms(const TextureChain* chain, float weight, int skip, int flags)
{
    // Only the additive word: other words blend in ways a sum does not give.
    if (glowPath == GlowPath::Reference || !runtimeReady() || (flags & RENDER_STATE_MASK) != 0)
        return false;
    const TapVertexProgram* v = tapVertex(1);
    const ComposeProgram* f = compose(chain->count, skip);
    if (!v || !f)
        return false;
    pushAllState();
    resetFrameState(&clearOnly);
    setOrthoViewport();
    applyRenderFlags(RF_NO_CULL | RF_NO_DEPTH_TEST);
    for (int i = 0; i < chain->count; ++i)
        if (composed(i, skip))
            setSampling(chain->levels[i], TF_CLAMP);
    bindTaps(*v);
    for (int i = 0; i < chain->count; ++i)
        if (composed(i, skip))
            shaderSetTexture(f->levels[i], chain->levels[i].name);
    const float first[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float w = vertexColour(weight);
    const float weights[4] = {w, w, w, w};
    shaderSetFloats(f->first, first, 4);
    shaderSetFloats(f->weight, weights, 4);
    shaderSetFloats(f->rounding, kRounding, 4);
    shaderBindProgram(f->program);
    shaderEnableProfile(fragmentProfile);
    for (int i = 0; i < chain->count; ++i)
        if (composed(i, skip))
            shaderEnableTexture(f->levels[i]);
    const float zero = 0.0f;
    drawTaps(&zero, &zero, 1, chain->levels[0]);
    for (int i = chain->count - 1; i >= 0; --i)
        if (composed(i, skip))
            shaderDisableTexture(f->levels[i]);
    unbind();
    popAllState();
    // The blended composition leaves the additive factors set once it has added a level.
    if (chain->count - 1 > std::max(skip, 0))
        setBlendFunc(GL_ONE, GL_ONE);
    return true;
}

// The shader start-up: extension checks, the choice of one vertex and one fragment
// profile, the shader context, and the two loaders every program goes through. The two
// program texts the demo runs are kept here exactly as the program has always shipped them.
#include "engine/graphics/render/shaders.h"

#include "engine/base/fatal.h"
#include "engine/base/gl.h"

ShaderContext* cgContext = nullptr;
ShaderProfile vertexProfile = ShaderProfile::None;
ShaderProfile fragmentProfile = ShaderProfile::None;

// clang-format off
// Pass-through: position by modelViewProj, texture coordinate by the 2 x 2 textureMatrix.
// modelView is declared and set but not read.
const char* const vertexProgramSource =
    "struct vs_out {\tfloat4 position : POSITION;  float2 texcoord : TEXCOORD0;};vs_out main(\tfloat4 position : POSITION,\tfloat2 texcoord : TEXCOORD0,\tuniform float4x4 modelViewProj,\tuniform float2x2 textureMatrix,\tuniform float4x4 modelView){\tvs_out OUT;\tOUT.position = mul(modelViewProj, position);\tOUT.texcoord = mul(textureMatrix, texcoord);\treturn OUT;}";

// Edge detector: colour differences to the left, lower and (half-weighted) diagonal
// neighbours, biased, scaled and blended towards the texel's grey level.
const char* const edgeProgramSource =
    "float4 main(\tfloat2 texcoord : TEXCOORD0,\tuniform sampler2D colortex,  uniform float radiusx,  uniform float radiusy,  uniform float scale,  uniform float bias,  uniform float cthru) : COLOR0{  float4 a, b, c, d;  float dif, bw;  a = tex2D(colortex, float2(clamp(texcoord.x-radiusx, radiusx, 1), texcoord.y));  b = tex2D(colortex, float2(texcoord.x, clamp(texcoord.y-radiusy, radiusy, 1)));  c = tex2D(colortex, float2(clamp(texcoord.x-radiusx, radiusx, 1), clamp(texcoord.y-radiusy, radiusy, 1)));  d = tex2D(colortex, texcoord);  dif = abs(d.r - a.r) + abs(d.g - a.g) + abs(d.b - a.b) +        abs(d.r - b.r) + abs(d.g - b.g) + abs(d.b - b.b) +        (abs(d.r - c.r) + abs(d.g - c.g) + abs(d.b - c.b)) * 0.5;  bw = (d.r+d.b+d.g)*0.333;  dif = (dif + bias) * scale;  dif = lerp(dif, bw, cthru);  return float4(dif, dif, dif, 1.0);}";
// clang-format on

void plixInitShaders()
{
    if (!plixHasExtension("GL_ARB_fragment_program") && !plixHasExtension("GL_NV_fragment_program"))
        plixFatal("Your GPU does not support GL_ARB_fragment_program/GL_NV_fragment_program");
    if (!plixHasExtension("GL_ARB_vertex_program") && !plixHasExtension("GL_NV_vertex_program"))
        plixFatal("Your GPU does not support GL_ARB_vertex_program/GL_NV_vertex_program");

    // Vendor profiles first: where both are offered they do more than the ARB ones.
    constexpr ShaderProfile vertexChoices[] = {ShaderProfile::VP40, ShaderProfile::VP30, ShaderProfile::VP20,
                                               ShaderProfile::ARBVP1};
    constexpr ShaderProfile fragmentChoices[] = {ShaderProfile::FP30, ShaderProfile::FP20, ShaderProfile::ARBFP1};

    vertexProfile = ShaderProfile::None;
    for (ShaderProfile profile : vertexChoices) {
        if (shaderProfileSupported(profile)) {
            vertexProfile = profile;
            break;
        }
    }
    if (vertexProfile == ShaderProfile::None)
        plixFatal("Couldn't find a supported vertex program profile.");

    fragmentProfile = ShaderProfile::None;
    for (ShaderProfile profile : fragmentChoices) {
        if (shaderProfileSupported(profile)) {
            fragmentProfile = profile;
            break;
        }
    }
    if (fragmentProfile == ShaderProfile::None)
        plixFatal("Couldn't find a supported fragment program profile.");

    cgContext = shaderContextCreate();
}

namespace
{

ShaderProgram* loadProgram(const char* source, const char* fileName, ShaderProfile profile, const char* who)
{
    ShaderProgram* program = source ? shaderProgramCreate(cgContext, source, profile)
                                    : shaderProgramCreateFromFile(cgContext, fileName, profile);
    if (!program) {
        plixFatalf("error loading CG: %s : %s", fileName ? fileName : (source ? source : ""),
                   shaderErrorString(shaderGetError()));
        return nullptr;
    }
    shaderProgramLoad(program);
    ShaderError error = ShaderError::None;
    const char* text = shaderLastError(&error);
    if (error == ShaderError::CompilerError)
        plixFatalf("%s", shaderLastListing(cgContext));
    else if (error != ShaderError::None)
        plixFatalf("%s: %s", who, text);
    return program;
}

} // namespace

ShaderProgram* plixLoadVS(const char* source, const char* fileName)
{
    return loadProgram(source, fileName, vertexProfile, "plixLoadVS");
}

ShaderProgram* plixLoadPS(const char* source, const char* fileName)
{
    return loadProgram(source, fileName, fragmentProfile, "plixLoadPS");
}

// The Texture record and everything that makes and binds textures: binding modes,
// pictures from JPEG files, procedural fills with the engine's own mip builders, and the
// screen-sized render targets that receive copies of the frame buffer.
#pragma once

#include "engine/graphics/render/flags.h"

#include <cstdint>

// One GL texture. The scales map 0..1 texture coordinates onto the used part of the
// power-of-two storage; width * scale, truncated, is the used area in pixels.
struct Texture {
    uint32_t name;
    float scaleS;
    float scaleT;
    float scaleR;
    int32_t width;
    int32_t height;
    uint32_t mode; // creation bits (TEXTURE_CREATE_MASK) or a target's fixed mode
};

// A screen-sized texture followed by halved copies; level 0 receives the scenes' output.
struct TextureChain {
    int32_t count;
    Texture* levels; // array of 16 records
};

// Binding.
void bindTexture(const Texture* texture, RenderFlags flags);
void setTextureParameters(RenderFlags flags);
void scaleTextureMatrix(int unit, float x, float y, float z);
void translateTextureMatrix(int unit, float x, float y, float z);

// Creation.
int nextPowerOfTwo(int n);
// Returns a new RGB buffer (free with std::free) and its size.
unsigned char* decodeJpeg(const char* path, int* width, int* height);
Texture* loadJpegTexture(const char* colourPath, const char* alphaPath, RenderFlags flags);
Texture* createNoiseTexture(int width, int height, RenderFlags flags);
Texture* createSolidTexture(int width, int height, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha,
                            RenderFlags flags);
Texture* createEmptyTexture(int width, int height, RenderFlags flags);
void buildSincMipmaps(int width, int height, uint8_t* pixels);
// The 16 normalised weights buildSincMipmaps filters with (symmetric, summing to 1).
void sincMipKernel(float weights[16]);
void uploadTextureImage(const Texture* texture, uint8_t* pixels);

// Render targets.
int colourBufferFormat(); // GL_RGBA8 or GL_RGB8
Texture* createScreenTexture();
TextureChain* createTextureChain();
void copyFrameToTarget(const Texture* texture);

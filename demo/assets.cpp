// loadAssets: every render target, picture, noise texture, mesh, program and heap block the
// scenes use, made once in the order the loading bar counts them, then the scenes' tables.
#include "demo/assets.h"

#include "demo/scene_tables.h"
#include "engine/graphics/geometry/generators.h"
#include "engine/graphics/render/edge.h"
#include "engine/graphics/render/glow_programs.h"
#include "engine/graphics/texture/texture.h"

#include <cstdlib>

Texture* sceneTarget = nullptr;
Texture* fadeTarget = nullptr;
TextureChain* glowChain = nullptr;
Texture* squareTarget = nullptr;
Texture* palleroTexture = nullptr;
Texture* grainTexture = nullptr;
Texture* logoTexture = nullptr;
Texture* endTexture = nullptr;
Texture* titleTexture = nullptr;
Texture* irisTexture = nullptr;
Mesh* boxMesh = nullptr;
Mesh* sphereMesh = nullptr;
float* particlePositions = nullptr;
float* particleValues = nullptr;

void loadAssets()
{
    sceneTarget = createScreenTexture();
    fadeTarget = createScreenTexture();
    glowChain = createTextureChain();
    squareTarget = createEmptyTexture(512, 512, TF_NO_MIPMAP);
    palleroTexture = loadJpegTexture("data/pallero1.jpg", nullptr, 0);
    // Drawn from the shared generator as it stands here, so its grain is part of the run.
    grainTexture = createNoiseTexture(256, 256, 0);
    logoTexture = loadJpegTexture("data/voxa.jpg", "data/voxa_a.jpg", 0);
    endTexture = loadJpegTexture("data/endscreen.jpg", nullptr, 0);
    titleTexture = loadJpegTexture("data/ombravel.jpg", "data/ombravel_a.jpg", 0);
    irisTexture = loadJpegTexture("data/iris.jpg", nullptr, 0);
    discFan(); // the first call compiles the list and draws nothing
    boxMesh = buildBoxMesh(1.0f, 0);
    sphereMesh = buildSphereMesh(32, 32, 0);
    loadEdgePrograms();
    loadGlowPrograms(glowChain); // the glow's one-pass programs, where the GL runs them
    particlePositions = static_cast<float*>(std::malloc(kParticleCapacity * 3 * sizeof(float)));
    particleValues = static_cast<float*>(std::malloc(kParticleCapacity * sizeof(float)));
    fillSceneTables(); // while the bar shows its last step: the tables are no asset of their own
}

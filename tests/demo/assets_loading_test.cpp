// loadAssets as the program runs it: every creation counted by the loading bar's hook, in
// the fixed order (GL names are handed out in creation order), and the grain drawn from
// the shared generator as it stands.
#include "tests/gl_fixture.h"

#include "demo/assets.h"
#include "engine/base/globals.h"
#include "engine/base/hooks.h"
#include "engine/base/mathx.h"
#include "engine/graphics/geometry/mesh.h"
#include "engine/graphics/render/edge.h"
#include "engine/graphics/render/shaders.h"
#include "engine/graphics/texture/texture.h"

#include <vector>

namespace
{

// Which asset globals were set when each creation reported itself.
std::vector<int> madeSoFar;

int assetsMade()
{
    int n = 0;
    for (const void* p : {static_cast<const void*>(sceneTarget), static_cast<const void*>(fadeTarget),
                          static_cast<const void*>(glowChain), static_cast<const void*>(squareTarget),
                          static_cast<const void*>(palleroTexture), static_cast<const void*>(grainTexture),
                          static_cast<const void*>(logoTexture), static_cast<const void*>(endTexture),
                          static_cast<const void*>(titleTexture), static_cast<const void*>(irisTexture),
                          static_cast<const void*>(boxMesh), static_cast<const void*>(sphereMesh)})
        n += p != nullptr;
    return n;
}

class AssetLoadingTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        context = openTestContext(screenConfig(1280, 720, 1.0f));
        if (!context)
            return;
        whiteTexture = createSolidTexture(1, 1, 255, 255, 255, 255, TF_NO_MIPMAP);
        plixInitShaders();
        plixHooks.assetCreated = [] { madeSoFar.push_back(assetsMade()); };
        randomState = 777;
        loadAssets();
        plixHooks.assetCreated = nullptr;
    }
    void SetUp() override { ASSERT_NE(context, nullptr); }
    static HeadlessContext* context;
};

HeadlessContext* AssetLoadingTest::context = nullptr;

} // namespace

TEST_F(AssetLoadingTest, EveryCreationAdvancesTheBarOnceInTheFixedOrder)
{
    // Two screen targets, the empty square, six pictures and noise, two meshes; the chain
    // and the fan's list do not count. Each report comes before its global is assigned,
    // so the n-th report sees the n - 1 assets made before it (the chain among them).
    const std::vector<int> expected = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    EXPECT_EQ(madeSoFar, expected);

    const uint32_t names[] = {sceneTarget->name,    fadeTarget->name,   glowChain->levels[0].name, squareTarget->name,
                              palleroTexture->name, grainTexture->name, logoTexture->name,         endTexture->name,
                              titleTexture->name,   irisTexture->name};
    for (size_t i = 1; i < std::size(names); ++i)
        EXPECT_LT(names[i - 1], names[i]) << "asset " << i << " made out of order";
    EXPECT_NE(vertexProgram, nullptr);
    EXPECT_NE(edgeProgram, nullptr);
    for (const ShaderParameter* p : {modelViewParam, modelViewProjParam, textureMatrixParam, colortexParam,
                                     radiusxParam, radiusyParam, biasParam, scaleParam, cthruParam})
        EXPECT_NE(p, nullptr);
}

TEST_F(AssetLoadingTest, GrainIsDrawnFromTheSharedGeneratorAsItStands)
{
    // The loader draws from the generator only for the noise: 256 x 256 texels of two
    // draws each, so the state has moved on by exactly that many steps from the seed.
    uint32_t expected = 777;
    for (int i = 0; i < 256 * 256 * 2; ++i)
        expected = expected * 69069u + 1u;
    EXPECT_EQ(randomState, expected);
}

// loadAssets on the headless GL: every asset exists with the size the scenes rely on.
#include "tests/demo/demo_fixture.h"

#include "demo/assets.h"
#include "engine/graphics/texture/texture.h"

TEST_F(DemoTest, EveryAssetIsMade)
{
    for (const Texture* t : {sceneTarget, fadeTarget, squareTarget, palleroTexture, grainTexture, logoTexture,
                             endTexture, titleTexture, irisTexture})
        ASSERT_NE(t, nullptr);
    ASSERT_NE(glowChain, nullptr);
    EXPECT_GT(glowChain->count, 1);
    EXPECT_EQ(squareTarget->width, 512);
    EXPECT_EQ(grainTexture->width, 256);
    EXPECT_EQ(grainTexture->height, 256);
    EXPECT_NE(boxMesh, nullptr);
    EXPECT_NE(sphereMesh, nullptr);
    EXPECT_NE(particlePositions, nullptr);
    EXPECT_NE(particleValues, nullptr);
    expectNoGLError();
}

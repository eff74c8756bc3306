// Helpers shared by the box scenes' tests: how many draws the shared generator made since
// a seed, and the pixels of a texture's used area.
#pragma once

#include <cstdint>
#include <vector>

struct Texture;

// Steps from seed to the current randomState; -1 when it is not reached within limit.
inline int drawsSince(uint32_t seed, uint32_t state, int limit = 200000)
{
    for (int n = 0; n <= limit; ++n, seed = seed * 69069u + 1u)
        if (seed == state)
            return n;
    return -1;
}

// RGBA bytes of the texture's used area (width * scaleS by height * scaleT), bottom row
// first, as the frame buffer copies put them there.
std::vector<uint8_t> textureArea(const Texture* texture, int* width, int* height);

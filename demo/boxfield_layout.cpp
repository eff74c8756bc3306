// The box field's layout. The draws come in a fixed order per box, so the same seed gives
// the same field every frame; only the sliding factors move with t.
#include "demo/boxfield.h"

#include "engine/base/mathx.h"

void buildBoxField(float t, float* centres, float* halfExtents)
{
    randomState = kBoxFieldSeed;
    for (int i = 0; i < kBoxFieldCount; ++i) {
        float* c = centres + 3 * i;
        float* e = halfExtents + 3 * i;
        c[0] = 200.0f * randomFloat() - 100.0f;
        const float r2 = randomFloat();
        c[1] = 40.0f * r2 * randomFloat() - 20.0f; // a product of two draws: denser low down
        c[2] = 200.0f * randomFloat() - 100.0f;
        for (int axis = 0; axis < 3; ++axis) {
            const float a = randomFloat();
            e[axis] = a * randomFloat() + 0.1f;
        }

        // The first axis that reaches the threshold becomes a beam; beams never slide.
        int stretched = -1;
        for (int axis = 0; axis < 3 && stretched < 0; ++axis)
            if (e[axis] >= kBeamThreshold)
                stretched = axis;
        if (stretched >= 0) {
            e[stretched] *= kBeamStretch;
            continue;
        }

        // Every fourth box stays put; the others glide through the middle plane of one axis.
        const int axis = i % 4;
        if (axis == 3)
            continue;
        const float speedI = randomFloat();
        const float speedT = randomFloat();
        const float angle = speedI * static_cast<float>(i) + speedT * t;
        c[axis] *= tableSin(static_cast<float>(angle * 0.15915494309189535));
    }
}

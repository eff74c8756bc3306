// Placeholder: this scene draws nothing yet.
#include "demo/scenes.h"

void boxSwarmScene(float, float, int, const int*, int, Texture*)
{
}

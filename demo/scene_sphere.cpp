// Placeholder: this scene draws nothing yet.
#include "demo/scenes.h"

void particleSphereScene(float, float, int, const int*, int, Texture*)
{
}

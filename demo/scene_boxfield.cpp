// Placeholder: this scene draws nothing yet.
#include "demo/scenes.h"

void boxFieldScene(float, float, int, const int*, int, Texture*)
{
}

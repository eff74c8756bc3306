// Placeholder: this scene draws nothing yet.
#include "demo/scenes.h"

void irisScene(float, float, int, const int*, int, Texture*)
{
}

// Placeholder: this scene draws nothing yet.
#include "demo/scenes.h"

void sparkleTreeScene(float, float, int, const int*, int, Texture*)
{
}

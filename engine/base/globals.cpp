// Definitions of the process-wide settings declared in globals.h.
#include "engine/base/globals.h"

int screenWidth = 1024;
int screenHeight = 768;
int fullscreen = 1;
int loopDemo = 0;
int antiAlias = 0;
int displayModeIndex = -1;
int windowedWidth = 0;
int windowedHeight = 0;
float aspectRatio = 0.0f;
// The 4:3 value, (4/3) / (16/9), which fits the 1024 x 768 start size although aspectRatio still
// starts at zero.
float aspectScale = 0.75f;
int texSpaceWidth = 0;
int texSpaceHeight = 0;
int depthBits = 0;
int demoStarted = 0;
int recreatingWindow = 0;
int showStats = 0;
int vertexCount = 0;
int polygonCount = 0;
Texture* whiteTexture = nullptr;
float demoTime = 0.0f;
std::atomic<int> quitCounter{0};

double pictureHeight()
{
    // With the starting values 768 * 0.75 gives 576 rows, leaving 192 outside the picture.
    return static_cast<double>(screenHeight) * static_cast<double>(aspectScale);
}

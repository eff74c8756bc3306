// Engine start-up: settings, the first window, the capability checks that replace it by
// the demo window, and the resources the rest of the engine expects (overlay font, the white
// texture, the shader runtime).
#pragma once

// Leaves a current GL context on the demo window and every display setting filled in.
void plixInit();

// plixInit without the setup dialog, for programs that choose the settings themselves (the
// capture tool): expects displayModeIndex, fullscreen, antiAlias, aspectRatio and
// aspectScale to be set, and runs the same steps from the first window on, with the same
// fatal errors.
void plixInitChosen();

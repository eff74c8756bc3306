// The engine start-up for programs that choose the settings themselves (the capture tool):
// everything plixInit does after the setup dialog, on whatever window backend is linked.
#pragma once

// Expects displayModeIndex, fullscreen, antiAlias, aspectRatio and aspectScale to be set.
// Opens the first window, computes the texture space, runs the capability checks (which
// open the demo window) and the colour-depth check, and makes the overlay's textures, the
// white texture and the shader runtime. Failures are the same fatal errors as plixInit's.
void plixInitChosen();

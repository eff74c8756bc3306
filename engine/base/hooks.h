// The few calls that must go from a lower library of the engine up to a higher one: an
// asset made advances the loading bar, the loading bar shows its step, and a fatal error
// gives the display back. Start-up fills the record (plixInstallHooks); a hook left null
// does nothing, so the base and graphics libraries run on their own.
#pragma once

struct EngineHooks {
    void (*assetCreated)(); // a texture, render target or mesh was made
    void (*presentFrame)(); // show the back buffer now (the loading bar between assets)
    void (*closeWindow)();  // release the context and window, restore the display mode
};

extern EngineHooks plixHooks;

// Fills plixHooks with the engine's own loading bar, buffer swap and window close.
void plixInstallHooks();

inline void plixAssetCreated()
{
    if (plixHooks.assetCreated)
        plixHooks.assetCreated();
}

inline void plixPresentFrame()
{
    if (plixHooks.presentFrame)
        plixHooks.presentFrame();
}

// Capability checks. The extension tests and the entry-point fetches run against the
// first window's context; the pointers stay valid for the demo window's context, since
// both come from the same driver.
#include "engine/app/shell/checks.h"

#include "engine/app/shell/input.h"
#include "engine/app/shell/window.h"
#include "engine/base/fatal.h"
#include "engine/base/gl.h"
#include "engine/base/globals.h"

namespace
{

constexpr int kRequiredTextureUnits = 4;

} // namespace

void plixCheckTextureUnits(int units)
{
    if (units < kRequiredTextureUnits)
        plixFatalf("Your display adapter has only %i multitexturing units, and %i is needed", units,
                   kRequiredTextureUnits);
}

void plixCheckGL()
{
    if (!plixHasExtension("GL_ARB_multitexture"))
        plixFatal("Your display adapter does not support the required extension GL_ARB_multitexture!");
    if (!plixHasExtension("GL_ARB_texture_env_combine"))
        plixFatal("Your display adapter does not support the required extension  GL_ARB_texture_env_combine!");

    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    plixCheckTextureUnits(units);

    plixLoadEntryPoints();
    if (!glTexImage3D)
        plixFatal("wglGetProcAddress error on basic opengl 1.2 functions - what the fuck is wrong with your "
                  "drivers? I need 3d textures!");
    if (!glMultiTexCoord2fARB || !glActiveTextureARB || !glClientActiveTextureARB)
        plixFatal("wglGetProcAddress error on multitexture!");

    if (antiAlias == 1 && !plixHasExtension("GL_ARB_multisample")) {
        antiAlias = 0;
        plixWarning("Your display adapter does not support GL_ARB_multisample, FSAA is disabled");
    }
    // The window layer's attribute-based choice stands where the pixel-format entry point
    // was fetched.
    if (!windowHasAttributeChoice()) {
        antiAlias = 0;
        plixWarning("Error fetching address for wglChoosePixelFormatARB");
    }

    const char* title = antiAlias ? "VOXA: Ombravel " : "VOXA: Ombravel";
    if (!plixReopenWindow(fullscreen, 16, title, 0, 0, plixWindowProc, antiAlias))
        plixFatal(antiAlias ? "Multisample init failed!" : "window init failed");
}

void plixCheckColorDepth()
{
    GLint red = 0, green = 0, blue = 0;
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_GREEN_BITS, &green);
    glGetIntegerv(GL_BLUE_BITS, &blue);
    if (red + green + blue <= 23)
        plixFatal("Failed to initialize 24bpp mode");
}

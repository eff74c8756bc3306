// The statistics overlay: five lines of text printed on the processor into a 128 x 128
// panel, each on a dark translucent backing, uploaded with its mip chain and laid over the
// top-left corner of the picture.
// Nothing here runs per frame unless showStats is on.
#include "engine/app/overlay/stats.h"

#include "engine/app/overlay/glyphs.h"
#include "engine/app/shell/loop.h"
#include "engine/base/gl.h"
#include "engine/base/globals.h"
#include "engine/graphics/render/flags.h"
#include "engine/graphics/render/gl_state.h"
#include "engine/graphics/render/quads.h"
#include "engine/graphics/render/viewport.h"
#include "engine/graphics/texture/texture.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

uint8_t glyphAtlas[kPanelSize * kPanelSize];
uint8_t panel[kPanelSize * kPanelSize * 4];
// The upload builds the mip chain in place; it works on a copy so the panel stays text.
uint8_t uploadBuffer[kPanelSize * kPanelSize * 4];
Texture* panelTextures[2];

int framesCounted = 0;
double rateSum = 0.0;
double rateAverage = 0.0;
double lastRate = 0.0;

// Lines printed into the panel since it was started; line 0 clears it first.
int lineCount = 0;

void printText(const char* text)
{
    if (lineCount == 0)
        std::memset(panel, 0, sizeof panel);
    const int top = 9 * lineCount++;
    if (top + 8 > kPanelSize)
        return;
    const int length = static_cast<int>(std::strlen(text));
    // The backing: the line's glyph rows and the row below them, across the characters
    // that fit with the gap column after each.
    const int right = std::min(5 * length, kPanelSize - kPanelSize % 5);
    for (int y = top; y < std::min(top + 9, kPanelSize); ++y)
        for (int x = 0; x < right; ++x)
            std::memcpy(panel + (y * kPanelSize + x) * 4, kStatsBacking, 4);
    for (int i = 0; text[i]; ++i) {
        const int left = 5 * i;
        if (left + 4 > kPanelSize)
            break;
        const auto code = static_cast<unsigned char>(text[i]);
        const uint8_t* cell = glyphAtlas + (code / 16) * 8 * kPanelSize + (code % 16) * 8;
        for (int row = 0; row < 8; ++row) {
            uint8_t* pixel = panel + ((top + row) * kPanelSize + left) * 4;
            for (int column = 0; column < 4; ++column, pixel += 4)
                if (cell[row * kPanelSize + column])
                    std::memset(pixel, 255, 4);
        }
    }
}

} // namespace

const uint8_t* statsGlyphAtlas()
{
    return glyphAtlas;
}

const uint8_t* statsPanel()
{
    return panel;
}

Texture* statsPanelTexture(int which)
{
    return which == 0 || which == 1 ? panelTextures[which] : nullptr;
}

StatsRates statsRates()
{
    return {lastRate, rateAverage, framesCounted};
}

void statsPrint(const char* format, ...)
{
    // The line buffer is made and freed per call, as small as the longest line it keeps.
    char* text = static_cast<char*>(std::malloc(kLineChars));
    if (!text)
        return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, kLineChars, format, args);
    va_end(args);
    printText(text);
    std::free(text);
}

void statsStartPanel()
{
    lineCount = 0;
}

int statsLinesPrinted()
{
    return lineCount;
}

void plixStatsInit()
{
    for (int code = 0; code < 256; ++code) {
        const uint32_t word = fontGlyph(static_cast<unsigned char>(code));
        uint8_t* cell = glyphAtlas + (code / 16) * 8 * kPanelSize + (code % 16) * 8;
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 4; ++column)
                cell[row * kPanelSize + column] = glyphPixel(word, row, column) ? 255 : 0;
    }
    panelTextures[0] = createSolidTexture(kPanelSize, kPanelSize, 0, 0, 0, 0, 0);
    panelTextures[1] = createSolidTexture(kPanelSize, kPanelSize, 0, 0, 0, 0, 0);
}

void plixStatsDraw(double elapsedMs, float time)
{
    if (!panelTextures[1])
        return;
    const float sx = 256.0f / static_cast<float>(screenWidth);
    const float sy = 256.0f / (static_cast<float>(screenHeight) * aspectScale);

    glFinish();
    const double now = plixElapsedMs();

    GLint depth = 0, red = 0, green = 0, blue = 0, alpha = 0, stencil = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_GREEN_BITS, &green);
    glGetIntegerv(GL_BLUE_BITS, &blue);
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);

    // The clock counts whole milliseconds: a frame that drew faster than one tick has no
    // measurable rate, and leaves the figures as they were instead of dividing by zero.
    bool counted = true;
    if (framesCounted > 0) {
        if (now > elapsedMs) {
            lastRate = 1000.0 / (now - elapsedMs);
            rateSum += lastRate;
            rateAverage = rateSum / framesCounted;
        } else {
            counted = false;
        }
    }
    if (counted)
        ++framesCounted;

    const int row = static_cast<int>(std::floor((time - std::floor(time)) * 64.0f));

    statsStartPanel();
    statsPrint("time: %5.2f  row:%i", time, row);
    statsPrint("fps: %6.4f avg:%6.4f", lastRate, rateAverage);
    statsPrint("vc:%i pc:%i", vertexCount, polygonCount);
    statsPrint("bpp:%i  alpha:%i", red + green + blue, alpha);
    statsPrint("zbuffer:%i  stencil:%i", depth, stencil);

    std::memcpy(uploadBuffer, panel, sizeof panel);
    uploadTextureImage(panelTextures[1], uploadBuffer);

    setOrthoViewport();
    bindTexture(panelTextures[1], TF_NEAREST);
    disableCap(GL_LIGHTING);
    disableCap(GL_FOG);
    disableCap(GL_DEPTH_TEST);
    disableCap(GL_CULL_FACE);
    disableTexGen();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    enableCap(GL_BLEND);
    // Premultiplied: lit text replaces the picture, the backing darkens it, the clear rest
    // of the panel leaves it as it was.
    setBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The panel's top row is at t = 0.
    drawQuad(GL_POLYGON, {-1.0f, 1.0f - sy, sx - 1.0f, 1.0f}, {0.0f, 1.0f, 1.0f, 0.0f}, kCoordUnit0);
}

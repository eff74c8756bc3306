// The statistics overlay: the glyph atlas, text printed into the panel bitmap, the clipping
// at its edges, and the panel drawn over a real frame on the headless GL.
#include "engine/app/overlay/glyphs.h"
#include "engine/app/overlay/stats.h"
#include "engine/app/shell/loop.h"
#include "engine/base/gl.h"
#include "engine/base/globals.h"
#include "engine/graphics/render/viewport.h"
#include "engine/graphics/texture/texture.h"
#include "tests/gl_fixture.h"

#include <set>
#include <string>
#include <utility>

namespace
{

class StatsTest : public GLTest
{
  protected:
    void SetUp() override
    {
        GLTest::SetUp();
        plixStatsInit(); // each test has a context of its own
        statsStartPanel();
        currentTarget = nullptr;
    }
    void TearDown() override
    {
        // The program keeps its panels for the whole run; a test's go with its context.
        delete statsPanelTexture(0);
        delete statsPanelTexture(1);
        GLTest::TearDown();
    }
};

bool atlasLit(int x, int y)
{
    return statsGlyphAtlas()[y * kPanelSize + x] != 0;
}

// RGBA of panel pixel (x, y), y from the top.
uint32_t panelPixel(int x, int y)
{
    const uint8_t* p = statsPanel() + (y * kPanelSize + x) * 4;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Reads text line n of the panel back: each character cell is matched against the font;
// an empty cell reads as a blank, a cell that matches no glyph as '?'.
std::string readLine(int line, int length)
{
    std::string text;
    for (int i = 0; i < length; ++i) {
        uint32_t word = 0;
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 4; ++column)
                if (panelPixel(5 * i + column, 9 * line + row) == 0xFFFFFFFFu)
                    word |= 1u << (31 - (4 * row + column));
        char found = word == 0 ? ' ' : '?';
        for (int code = 33; code < 127 && found == '?'; ++code)
            if (fontGlyph(static_cast<unsigned char>(code)) == word)
                found = static_cast<char>(code);
        text += found;
    }
    return text;
}

constexpr uint32_t kLit = 0xFFFFFFFFu;
constexpr uint32_t kBacked = 153u; // (0, 0, 0, 153)

// True when every pixel of the region is the given RGBA.
bool panelRegionIs(int x0, int y0, int x1, int y1, uint32_t rgba)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (panelPixel(x, y) != rgba)
                return false;
    return true;
}

} // namespace

TEST_F(StatsTest, AtlasHoldsTheFontWithTheGivenWords)
{
    struct Case {
        char code;
        uint32_t word;
    };
    for (const Case& c : {Case{'0', 0x06AAAC00u}, Case{'1', 0x04C44400u}, Case{'A', 0x04AEAA00u}}) {
        const int cellX = (c.code % 16) * 8, cellY = (c.code / 16) * 8;
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) {
                const bool expected = column < 4 && ((c.word >> (31 - (4 * row + column))) & 1u);
                EXPECT_EQ(atlasLit(cellX + column, cellY + row), expected)
                    << c.code << " row " << row << " column " << column;
            }
        }
    }
    // Exactly the at sign, the digits, the letters, the point and the colon have pixels,
    // each its own; only the left half of a cell is ever lit.
    std::set<uint32_t> seen;
    for (int code = 0; code < 256; ++code) {
        const bool drawn = code == '@' || (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
                           (code >= 'a' && code <= 'z') || code == '.' || code == ':';
        int lit = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (atlasLit((code % 16) * 8 + x, (code / 16) * 8 + y)) {
                    ++lit;
                    EXPECT_LT(x, 4) << "code " << code;
                }
        EXPECT_EQ(lit > 0, drawn) << "code " << code;
        if (drawn) {
            EXPECT_TRUE(seen.insert(fontGlyph(static_cast<unsigned char>(code))).second) << "code " << code;
        }
    }
}

TEST_F(StatsTest, PunctuationStandsWithTheDigits)
{
    // The point on a digit's last row, the colon's dots inside a digit's rows; both in the
    // cell's middle columns, so they read between the characters around them.
    struct Case {
        char code;
        std::set<std::pair<int, int>> lit; // (row, column)
    };
    const Case cases[] = {{'.', {{5, 1}}}, {':', {{2, 1}, {4, 1}}}};
    for (const Case& c : cases) {
        std::set<std::pair<int, int>> lit;
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 4; ++column)
                if (glyphPixel(fontGlyph(static_cast<unsigned char>(c.code)), row, column))
                    lit.insert({row, column});
        EXPECT_EQ(lit, c.lit) << c.code;
    }
}

TEST_F(StatsTest, PrintedLineShowsLettersDigitsAndPunctuationOnItsBacking)
{
    statsPrint("time: %5.2f  row:%i", 3.75f, 48);
    EXPECT_EQ(readLine(0, 20), "time:  3.75  row:48 ");
    // The gap column after each character and the row below the line are backing; the lit
    // pixels are opaque white; the backing ends after the last character's gap.
    for (int i = 0; i < 19; ++i)
        EXPECT_TRUE(panelRegionIs(5 * i + 4, 0, 5 * i + 5, 9, kBacked)) << "gap after character " << i;
    EXPECT_TRUE(panelRegionIs(0, 8, 95, 9, kBacked)) << "the row below the line";
    EXPECT_TRUE(panelRegionIs(95, 0, 128, 9, 0u)) << "nothing past the 19 characters";
    EXPECT_EQ(panelPixel(0, 2), kLit) << "the bar of the t";
    EXPECT_EQ(panelPixel(3, 2), kBacked);

    // The next line goes 9 rows down, its backing as long as it is; a new panel starts again
    // at the top, cleared.
    statsPrint("vc:%i pc:%i", 12, 4);
    EXPECT_EQ(readLine(1, 10), "vc:12 pc:4");
    EXPECT_TRUE(panelRegionIs(0, 17, 50, 18, kBacked));
    EXPECT_TRUE(panelRegionIs(50, 9, 128, 18, 0u));
    statsStartPanel();
    statsPrint("A");
    EXPECT_EQ(readLine(0, 2), "A ");
    EXPECT_TRUE(panelRegionIs(0, 9, 128, 128, 0u)) << "the first line of a new panel clears it";
    EXPECT_TRUE(panelRegionIs(5, 0, 128, 9, 0u)) << "one character's backing";
}

TEST_F(StatsTest, TextStopsAtTheBitmapsEdges)
{
    // 60 characters are cut to 49 by the buffer; of those, 25 fit: character 24 ends at
    // column 123, character 25 would reach column 128.
    const std::string wide(60, '@');
    for (int line = 0; line < 16; ++line)
        statsPrint("%s", wide.c_str());
    EXPECT_EQ(statsLinesPrinted(), 16);
    EXPECT_EQ(readLine(0, 25), std::string(25, '@'));
    EXPECT_EQ(readLine(13, 25), std::string(25, '@')) << "line 13 ends at row 124";
    EXPECT_TRUE(panelRegionIs(124, 0, 125, 126, kBacked)) << "the gap after character 24";
    EXPECT_TRUE(panelRegionIs(125, 0, 128, 128, 0u)) << "nothing past character 24";
    EXPECT_TRUE(panelRegionIs(0, 125, 125, 126, kBacked)) << "the row below line 13";
    EXPECT_TRUE(panelRegionIs(0, 126, 128, 128, 0u)) << "line 14 would reach row 133";
}

TEST_F(StatsTest, InitCreatesTwoPanelTextures)
{
    for (int which = 0; which < 2; ++which) {
        const Texture* panel = statsPanelTexture(which);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->width, 128);
        EXPECT_EQ(panel->height, 128);
        EXPECT_EQ(panel->mode, 0u);
        EXPECT_TRUE(glIsTexture(panel->name));
    }
    EXPECT_NE(statsPanelTexture(0)->name, statsPanelTexture(1)->name);
}

TEST_F(StatsTest, PanelLaysItsTextAndBackingOverTheTopLeftOfThePicture)
{
    // A 4:3 display: the 16:9 picture fills rows 96..671 of the 1024 x 768 buffer.
    const Viewport picture = currentViewport();
    ASSERT_EQ(picture.y, 96);
    ASSERT_EQ(picture.height, 576);
    glViewport(0, 0, screenWidth, screenHeight);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.25f, 0.25f, 0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    vertexCount = 1234;
    polygonCount = 56;
    // Lines left over from an earlier panel: the drawing starts a panel of its own.
    statsPrint("left over");
    statsPrint("left over");

    plixStatsDraw(plixElapsedMs(), 3.75f);
    expectNoGLError();
    EXPECT_EQ(readLine(0, 19), "time:  3.75  row:48");
    EXPECT_EQ(readLine(1, 20), "fps: 0.0000 avg:0.00") << "the first call only counts";
    EXPECT_EQ(readLine(2, 15), "vc:1234 pc:56  ");
    EXPECT_EQ(readLine(3, 16), "bpp:24  alpha:8 ");
    EXPECT_EQ(statsLinesPrinted(), 5);

    const std::vector<uint8_t> frame = readPixels(0, 0, screenWidth, screenHeight);
    const int top = picture.y + picture.height - 1;
    int mismatches = 0;
    for (int y = 0; y < 130; ++y) {
        for (int x = 0; x < 130; ++x) {
            const uint8_t* p = &frame[((top - y) * screenWidth + x) * 4];
            const uint32_t panel = x < 128 && y < 128 ? panelPixel(x, y) : 0u;
            // Lit text is white, the backing darkens the picture to two fifths, the clear rest
            // leaves it as it was.
            const int expected = panel == kLit ? 255 : panel == kBacked ? 64 * (255 - 153) / 255 : 64;
            if (std::abs(p[0] - expected) > 1 || std::abs(p[2] - expected) > 1)
                ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0) << "text, backing and clear panel as blended over the picture";
    // Above the picture (the letterbox bar) nothing is drawn.
    EXPECT_EQ(frame[((top + 1) * screenWidth + 1) * 4], 64);
}

TEST_F(StatsTest, FrameRateAveragesMeasuredFrames)
{
    // The overlay reads the clock itself, somewhere between the readings before and after
    // the call: a frame said to have started `ago` ms before the call has a rate between
    // 1000 / (ago + call time) and 1000 / ago.
    struct Measured {
        StatsRates rates;
        double slowest, fastest;
    };
    auto draw = [](double ago) {
        const double before = plixElapsedMs();
        plixStatsDraw(before - ago, 0.0f);
        const double after = plixElapsedMs();
        return Measured{statsRates(), 1000.0 / (after - before + ago), 1000.0 / ago};
    };
    // Frames far longer than the call itself (which can take tens of milliseconds under the
    // sanitizers), so a slower frame is slower whatever the call costs.
    draw(200.0);
    // A frame that did not end after it started (the overlay's own reading is not past the
    // start) has no rate: the figures stay as they were, and the panel shows no "inf".
    // A start ahead of the clock reaches that case on any machine.
    {
        const StatsRates was = statsRates();
        plixStatsDraw(plixElapsedMs() + 1000.0, 0.0f);
        EXPECT_EQ(statsRates().framesCounted, was.framesCounted);
        EXPECT_EQ(statsRates().fps, was.fps);
        EXPECT_EQ(statsRates().average, was.average);
        EXPECT_EQ(readLine(1, 25).find("inf"), std::string::npos) << readLine(1, 25);
    }
    // The edge itself, a frame that ends in the millisecond it started in, where the clock
    // reads the same before and after the call. A call slower than one tick (a sanitizer
    // build on a busy machine) never gets there; then only the case above speaks.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const StatsRates was = statsRates();
        const double before = plixElapsedMs();
        plixStatsDraw(before, 0.0f);
        if (plixElapsedMs() != before)
            continue;
        EXPECT_EQ(statsRates().framesCounted, was.framesCounted);
        EXPECT_EQ(statsRates().fps, was.fps);
        EXPECT_EQ(statsRates().average, was.average);
        EXPECT_EQ(readLine(1, 25).find("inf"), std::string::npos) << readLine(1, 25);
        break;
    }

    const Measured first = draw(200.0);
    EXPECT_GE(first.rates.fps, first.slowest);
    EXPECT_LE(first.rates.fps, first.fastest);
    const Measured second = draw(400.0);
    EXPECT_GE(second.rates.fps, second.slowest);
    EXPECT_LE(second.rates.fps, second.fastest);
    EXPECT_EQ(second.rates.framesCounted, first.rates.framesCounted + 1);
    // The average covers every measured frame since the first call: adding a slower frame
    // pulls it down, but not below that frame's rate.
    EXPECT_LT(second.rates.average, first.rates.average);
    EXPECT_GT(second.rates.average, second.rates.fps);
}

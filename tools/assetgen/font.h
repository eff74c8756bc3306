// Text rasterised with FreeType from the serif faces of Debian's fonts-dejavu-core: one line
// of text becomes an 8-bit antialiased coverage map cropped to its ink.
#pragma once

#include <string>
#include <vector>

constexpr const char* kSerifBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
constexpr const char* kSerifFont = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

// Coverage of the ink of one line of text, 0 (none) to 255 (full), rows top first.
// baseline is the row of the text's baseline, counted from the top of the map.
struct Coverage {
    int width = 0;
    int height = 0;
    int baseline = 0;
    std::vector<unsigned char> value;
    unsigned char at(int x, int y) const { return value[size_t(y) * width + x]; }
};

// Renders text (ASCII) with the face in fontPath at pixelSize pixels per em, adding
// tracking pixels between letters. Returns false after printing why on standard error; a
// missing font file names the package that provides it.
bool renderText(const char* fontPath, const std::string& text, int pixelSize, int tracking, Coverage& out);

// Renders text so that its ink is close to inkWidth pixels wide, with tracking given as a
// fraction of the size. Sizes scale the outline linearly, so one measuring pass suffices.
bool renderTextToWidth(const char* fontPath, const std::string& text, int inkWidth, float tracking, Coverage& out);

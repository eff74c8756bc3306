// FreeType text rendering for the pictures and the banner. Glyphs are rendered unhinted so
// their shapes scale exactly with the size, which renderTextToWidth relies on, and are
// combined by maximum so kerned neighbours that touch do not brighten their overlap.
#include "tools/assetgen/font.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{

// One rendered glyph. FreeType reuses its glyph slot, so the pixels are copied out.
struct Placed {
    int width, rows;
    int left, top; // top-left corner in pen coordinates, y growing downwards
    std::vector<unsigned char> pixels;
};

} // namespace

bool renderText(const char* fontPath, const std::string& text, int pixelSize, int tracking, Coverage& out)
{
    struct stat info;
    if (stat(fontPath, &info) != 0) {
        std::fprintf(stderr, "assetgen: font %s is missing; install the Debian package fonts-dejavu-core\n", fontPath);
        return false;
    }
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "assetgen: cannot start FreeType\n");
        return false;
    }
    FT_Face face;
    if (FT_New_Face(library, fontPath, 0, &face) != 0) {
        std::fprintf(stderr, "assetgen: cannot read font %s (from fonts-dejavu-core)\n", fontPath);
        FT_Done_FreeType(library);
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));

    std::vector<Placed> glyphs;
    long pen = 0; // 26.6 fixed point
    FT_UInt previous = 0;
    bool ok = true;
    for (unsigned char ch : text) {
        const FT_UInt index = FT_Get_Char_Index(face, ch);
        if (previous && index && FT_HAS_KERNING(face)) {
            FT_Vector kern;
            FT_Get_Kerning(face, previous, index, FT_KERNING_UNFITTED, &kern);
            pen += kern.x;
        }
        // Render at the pen's sub-pixel position so spacing is not rounded glyph by glyph.
        FT_Vector shift{pen & 63, 0};
        FT_Set_Transform(face, nullptr, &shift);
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0) {
            std::fprintf(stderr, "assetgen: cannot render '%c' from %s\n", ch, fontPath);
            ok = false;
            break;
        }
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        Placed placed{int(bitmap.width), int(bitmap.rows), int(pen >> 6) + slot->bitmap_left, -slot->bitmap_top, {}};
        placed.pixels.resize(size_t(bitmap.rows) * bitmap.width);
        for (unsigned y = 0; y < bitmap.rows; ++y)
            std::copy_n(bitmap.buffer + long(y) * bitmap.pitch, bitmap.width, &placed.pixels[size_t(y) * bitmap.width]);
        glyphs.push_back(std::move(placed));
        pen += slot->advance.x + long(tracking) * 64;
        previous = index;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!ok)
        return false;

    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const Placed& g : glyphs) {
        if (g.width == 0 || g.rows == 0)
            continue;
        left = std::min(left, g.left);
        top = std::min(top, g.top);
        right = std::max(right, g.left + g.width);
        bottom = std::max(bottom, g.top + g.rows);
    }
    if (left > right) {
        std::fprintf(stderr, "assetgen: text \"%s\" has no ink\n", text.c_str());
        return false;
    }
    out.width = right - left;
    out.height = bottom - top;
    out.baseline = -top;
    out.value.assign(size_t(out.width) * out.height, 0);
    for (const Placed& g : glyphs)
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < g.width; ++x) {
                unsigned char& cell = out.value[size_t(g.top - top + y) * out.width + (g.left - left + x)];
                cell = std::max(cell, g.pixels[size_t(y) * g.width + x]);
            }
    return true;
}

bool renderTextToWidth(const char* fontPath, const std::string& text, int inkWidth, float tracking, Coverage& out)
{
    constexpr int probe = 100;
    Coverage measured;
    if (!renderText(fontPath, text, probe, int(std::lround(tracking * probe)), measured))
        return false;
    const int size = std::max(1, int(std::lround(probe * double(inkWidth) / measured.width)));
    return renderText(fontPath, text, size, int(std::lround(tracking * size)), out);
}

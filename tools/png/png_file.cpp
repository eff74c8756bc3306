// PNG through libpng. By default the fastest compression and one fixed row filter: the
// capture's frames are large and many, and on the demo's frames this costs a third less than
// adaptive filtering at level 2 (a fifth of level 6) for files a few per cent larger. Files
// kept in the repository ask for the smallest packing instead.
#include "tools/png/png_file.h"

#include <png.h>

#include <cstdio>

namespace
{

// libpng's own handler prints its message; the callers say what failed, and errno (left as
// the failed write set it) says why.
void quietError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void quietWarning(png_structp, png_const_charp) {}

} // namespace

bool writePngFile(const std::string& path, int width, int height, const uint8_t* rgb, PngPacking packing)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    const bool smallest = packing == PngPacking::Smallest;
    png_set_compression_level(png, smallest ? 9 : 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, smallest ? PNG_ALL_FILTERS : PNG_FILTER_UP);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgb + size_t(y) * width * 3);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

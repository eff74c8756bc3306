// Writes fixture JPEGs through the library's compressor; errors end the test program,
// which is acceptable for fixtures that always succeed on a writable temporary folder.
#include "tests/texture/jpeg_writer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <jpeglib.h>

// Turns interleaved 8-bit pixels into JPEG files and supplies one folder to hold them. The encoder
// treats the buffer as tightly packed rows and hands them to libjpeg one at a time; the gradient
// writer only fills an RGB buffer and passes it on with the header's default kind. The folder is
// settled on first use, and its path also goes into the environment, where child processes and the
// exit handler read it.
bool writeJpeg(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels, JpegKind kind)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    switch (kind) {
    case JpegKind::Colour:
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        break;
    case JpegKind::Greyscale:
        info.input_components = 1;
        info.in_color_space = JCS_GRAYSCALE;
        break;
    case JpegKind::Cmyk:
        info.input_components = 4;
        info.in_color_space = JCS_CMYK;
        break;
    }
    // The defaults are derived from in_color_space, so the switch has to come first; the quality
    // call then replaces the tables set here.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    const size_t rowBytes = static_cast<size_t>(width) * info.input_components;
    // jpeg_write_scanlines advances next_scanline, which both selects the row and ends the loop.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(pixels.data()) + rowBytes * info.next_scanline;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

bool writeGradientJpeg(const std::string& path, int width, int height)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
            // A single column would divide by zero, so it gets 0; five columns give 0, 63, 127,
            // 191 and 255.
            p[0] = static_cast<uint8_t>(width > 1 ? x * 255 / (width - 1) : 0);
            p[1] = static_cast<uint8_t>(height > 1 ? y * 255 / (height - 1) : 0);
            p[2] = 128;
        }
    }
    return writeJpeg(path, width, height, pixels);
}

const std::string& scratchFolder()
{
    // Death tests re-run the binary; the child finds its parent's folder through the
    // environment, so the paths in expected messages agree.
    static const std::string folder = [] {
        // A process that inherits the folder returns before the removal is registered, so its exit
        // leaves the parent's files in place.
        if (const char* inherited = std::getenv("PLIX_TEXTURE_SCRATCH"))
            return std::string(inherited);
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/plix-texture-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        setenv("PLIX_TEXTURE_SCRATCH", pattern.c_str(), 1);
        // The handler is registered before folder is fully constructed, so it runs after that
        // string is destroyed; it takes the path from the environment instead.
        std::atexit([] {
            if (const char* made = std::getenv("PLIX_TEXTURE_SCRATCH"))
                std::filesystem::remove_all(made);
        });
        return pattern;
    }();
    return folder;
}

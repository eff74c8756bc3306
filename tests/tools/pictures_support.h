// Reading back what the picture generator wrote: JPEG files decoded with libjpeg (with the
// colour space and component count the file declares) and whole files as bytes.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

struct Decoded {
    int width = 0, height = 0;
    int fileComponents = 0;                // components stored in the file
    J_COLOR_SPACE fileSpace = JCS_UNKNOWN; // colour space the file declares
    bool progressive = false;
    std::vector<unsigned char> rgb; // width * height * 3, rows top first
    const unsigned char* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

// Decodes path; a missing or broken file gives a zero-sized result (libjpeg's default error
// handler would exit, so the file is checked for its JPEG start marker first).
inline Decoded decodeJpegFile(const std::string& path)
{
    Decoded out;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return out;
    unsigned char marker[2] = {0, 0};
    const bool isJpeg = std::fread(marker, 1, 2, file) == 2 && marker[0] == 0xFF && marker[1] == 0xD8;
    std::rewind(file);
    if (!isJpeg) {
        std::fclose(file);
        return out;
    }
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    out.fileComponents = info.num_components;
    out.fileSpace = info.jpeg_color_space;
    out.progressive = info.progressive_mode;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    out.width = int(info.output_width);
    out.height = int(info.output_height);
    out.rgb.resize(size_t(out.width) * out.height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &out.rgb[size_t(info.output_scanline) * out.width * 3];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return out;
}

inline std::vector<unsigned char> readFileBytes(const std::string& path)
{
    std::vector<unsigned char> bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        unsigned char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(file);
    }
    return bytes;
}

// JPEG encoding through libjpeg. The library reports errors through a callback that must
// not return, so the callback jumps back to writeJpeg, which cleans up and returns false.
#include "tools/assetgen/jpeg_write.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace
{

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void onJpegError(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    info->err->format_message(info, text);
    std::fprintf(stderr, "assetgen: JPEG encoder: %s\n", text);
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

} // namespace

bool writeJpeg(const std::string& path, int width, int height, const unsigned char* rgb, int quality)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::perror(("assetgen: cannot write " + path).c_str());
        return false;
    }

    jpeg_compress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onJpegError;
    // Everything the error path touches is set before the jump point and not changed after.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::fclose(file);
        std::remove(path.c_str());
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // 4:4:4: thin white strokes on black keep their edges; the default 4:2:0 smears chroma.
    for (int c = 0; c < 3; ++c)
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb + size_t(info.next_scanline) * width * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);

    const bool closed = std::fclose(file) == 0;
    if (!closed) {
        std::fprintf(stderr, "assetgen: cannot finish writing %s\n", path.c_str());
        std::remove(path.c_str());
    }
    return closed;
}

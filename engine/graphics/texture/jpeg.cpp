// Pictures from JPEG files: decoding to RGB with the JPEG library, and the picture texture
// (the picture in the corner of a power-of-two canvas of opaque white, alpha from the red
// channel of an optional companion picture). A file the library cannot decode ends in a
// fatal error of our own, never inside the library, so the display is always restored.
#include "engine/graphics/texture/texture.h"

#include "engine/base/fatal.h"
#include "engine/base/file_readers.h"
#include "engine/base/gl.h"
#include "engine/base/hooks.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

#include <jerror.h>
#include <jpeglib.h>

namespace
{

constexpr int kMaxPictureSize = 65536;

// The library's error manager with a way out: its error_exit would end the process, so it
// jumps back into decodeJpeg instead, the one place where a longjmp is used.
struct JpegErrors {
    jpeg_error_mgr manager; // first, so the library's pointer converts back
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void leaveDecoder(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->escape, 1);
}

// The library carries on through damaged data with a warning and invents the missing
// part; a truncated or corrupt picture is treated as undecodable instead.
bool isDamageWarning(int code)
{
    switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
        return true;
    default:
        return false;
    }
}

void noteMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return; // trace output
    ++info->err->num_warnings;
    if (isDamageWarning(info->err->msg_code))
        leaveDecoder(info);
}

// Everything the error path has to clean up lives on the heap, so its values are
// well-defined after the longjmp.
struct Decoder {
    jpeg_decompress_struct info;
    JpegErrors errors;
    FILE* file;
    unsigned char* pixels;
};

void releaseDecoder(Decoder* decoder)
{
    jpeg_destroy_decompress(&decoder->info);
    if (decoder->file)
        std::fclose(decoder->file);
    std::free(decoder->pixels);
    std::free(decoder);
}

const char* colourSpaceName(J_COLOR_SPACE space)
{
    switch (space) {
    case JCS_GRAYSCALE:
        return "greyscale";
    case JCS_CMYK:
    case JCS_YCCK:
        return "CMYK";
    default:
        return "non-RGB";
    }
}

Texture* placeholder()
{
    return createSolidTexture(1, 1, 255, 255, 255, 255, TF_NO_MIPMAP);
}

// The largest texture side of the current context, or 0 when there is no context to ask.
int maxTextureSide()
{
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    return side;
}

// The bytes a picture of this size costs from the header to the finished texture: the
// decoded colour picture and its alpha companion, the decoder's whole-picture coefficient
// buffers for a progressive file, the canvas, the GLU builder's working copy and the
// driver's copy of the mip chain (a third more than the canvas).
uint64_t bytesToLoad(uint64_t width, uint64_t height, bool progressive)
{
    const uint64_t picture = width * height * 3;
    const uint64_t canvas = uint64_t(nextPowerOfTwo(int(width))) * uint64_t(nextPowerOfTwo(int(height))) * 4;
    return 2 * picture + (progressive ? 2 * picture : 0) + canvas + canvas + canvas * 4 / 3;
}

// Pages of a /proc/self/statm field.
uint64_t statmPages(int field)
{
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    unsigned long long value[6] = {};
    const int read = std::fscanf(statm, "%llu %llu %llu %llu %llu %llu", &value[0], &value[1], &value[2], &value[3],
                                 &value[4], &value[5]);
    std::fclose(statm);
    return read > field ? value[field] : 0;
}

// What this process may still allocate: the machine's memory, and less under an address
// space or data limit.
uint64_t bytesAvailable()
{
    const uint64_t page = uint64_t(sysconf(_SC_PAGESIZE));
    uint64_t available = uint64_t(sysconf(_SC_PHYS_PAGES)) * page;
    auto limitTo = [&](int resource, uint64_t used) {
        rlimit limit{};
        if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
            return;
        const uint64_t cap = uint64_t(limit.rlim_cur);
        available = std::min(available, cap > used ? cap - used : 0);
    };
    limitTo(RLIMIT_AS, statmPages(0) * page);
    limitTo(RLIMIT_DATA, statmPages(5) * page);
    return available;
}

// Refuses, before any pixel is decoded, a picture the GL cannot hold or the memory cannot
// take; false after the fatal message.
bool pictureFits(const char* path, const jpeg_decompress_struct& info)
{
    const int side = maxTextureSide();
    if (side > 0 && (nextPowerOfTwo(int(info.image_width)) > side || nextPowerOfTwo(int(info.image_height)) > side)) {
        plixFatalf("error decoding file: %s (%ux%u is larger than the %dx%d textures this GL can hold)", path,
                   info.image_width, info.image_height, side, side);
        return false;
    }
    const uint64_t needed = bytesToLoad(info.image_width, info.image_height, info.progressive_mode != 0);
    const uint64_t available = bytesAvailable();
    if (needed > available) {
        constexpr uint64_t MB = 1024 * 1024;
        plixFatalf("error decoding file: %s (%ux%u needs %llu MB to load, and only %llu MB are available)", path,
                   info.image_width, info.image_height, static_cast<unsigned long long>((needed + MB - 1) / MB),
                   static_cast<unsigned long long>(available / MB));
        return false;
    }
    return true;
}

// Drawing code does not look at GL errors, so older ones are cleared before an upload
// whose own result matters.
void clearGLErrors()
{
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

} // namespace

unsigned char* decodeJpeg(const char* path, int* width, int* height)
{
    *width = 0;
    *height = 0;
    if (!path) {
        plixFatal("error opening file: (no name)");
        return nullptr;
    }
    FILE* file = plixOpenFile(path); // reports a missing file itself
    if (!file)
        return nullptr;

    auto* decoder = static_cast<Decoder*>(std::calloc(1, sizeof(Decoder)));
    decoder->file = file;
    decoder->info.err = jpeg_std_error(&decoder->errors.manager);
    decoder->errors.manager.error_exit = leaveDecoder;
    decoder->errors.manager.emit_message = noteMessage;
    if (setjmp(decoder->errors.escape)) {
        plixFatalf("error decoding file: %s (%s)", path, decoder->errors.message);
        releaseDecoder(decoder);
        return nullptr;
    }

    jpeg_create_decompress(&decoder->info);
    jpeg_stdio_src(&decoder->info, file);
    jpeg_read_header(&decoder->info, TRUE);

    jpeg_decompress_struct& info = decoder->info;
    if (info.out_color_space != JCS_RGB || info.num_components != 3) {
        plixFatalf("error decoding file: %s (%s picture; pictures must be colour)", path,
                   colourSpaceName(info.jpeg_color_space));
        releaseDecoder(decoder);
        return nullptr;
    }
    if (info.image_width > kMaxPictureSize || info.image_height > kMaxPictureSize) {
        plixFatalf("error decoding file: %s (%ux%u is larger than %d a side)", path, info.image_width,
                   info.image_height, kMaxPictureSize);
        releaseDecoder(decoder);
        return nullptr;
    }
    if (!pictureFits(path, info)) {
        releaseDecoder(decoder);
        return nullptr;
    }

    jpeg_start_decompress(&info);
    const size_t rowBytes = static_cast<size_t>(info.output_width) * 3;
    decoder->pixels = static_cast<unsigned char*>(std::malloc(rowBytes * info.output_height));
    if (!decoder->pixels) {
        plixFatalf("error decoding file: %s (out of memory for %ux%u)", path, info.output_width, info.output_height);
        releaseDecoder(decoder);
        return nullptr;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = decoder->pixels + rowBytes * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);

    unsigned char* pixels = decoder->pixels;
    *width = static_cast<int>(info.output_width);
    *height = static_cast<int>(info.output_height);
    decoder->pixels = nullptr;
    releaseDecoder(decoder);
    return pixels;
}

Texture* loadJpegTexture(const char* colourPath, const char* alphaPath, RenderFlags flags)
{
    if (!colourPath && !alphaPath) {
        plixFatal("stoopid");
        return placeholder();
    }

    int alphaWidth = 0, alphaHeight = 0;
    unsigned char* alpha = nullptr;
    if (alphaPath) {
        alpha = decodeJpeg(alphaPath, &alphaWidth, &alphaHeight);
        if (!alpha)
            return placeholder();
    }
    int width = alphaWidth, height = alphaHeight;
    unsigned char* colour = nullptr;
    if (colourPath) {
        colour = decodeJpeg(colourPath, &width, &height);
        if (!colour) {
            std::free(alpha);
            return placeholder();
        }
        if (alpha && (alphaWidth != width || alphaHeight != height)) {
            plixFatalf("alpha picture %s is %dx%d, not %dx%d like %s", alphaPath, alphaWidth, alphaHeight, width,
                       height, colourPath);
            std::free(alpha);
            std::free(colour);
            return placeholder();
        }
    }

    const int canvasWidth = nextPowerOfTwo(width);
    const int canvasHeight = nextPowerOfTwo(height);
    const size_t canvasBytes = static_cast<size_t>(canvasWidth) * static_cast<size_t>(canvasHeight) * 4;
    auto* canvas = static_cast<uint8_t*>(std::malloc(canvasBytes));
    if (!canvas) {
        plixFatalf("out of memory for a %dx%d texture", canvasWidth, canvasHeight);
        std::free(alpha);
        std::free(colour);
        return placeholder();
    }
    // Outside the picture the canvas stays opaque white.
    std::memset(canvas, 255, canvasBytes);
    for (int i = 0; i < height; ++i) {
        uint8_t* out = canvas + static_cast<size_t>(i) * canvasWidth * 4;
        const size_t row = static_cast<size_t>(i) * width * 3;
        for (int j = 0; j < width; ++j) {
            if (colour) {
                out[j * 4 + 0] = colour[row + j * 3 + 0];
                out[j * 4 + 1] = colour[row + j * 3 + 1];
                out[j * 4 + 2] = colour[row + j * 3 + 2];
            }
            if (alpha)
                out[j * 4 + 3] = alpha[row + j * 3];
        }
    }

    auto* texture = new Texture{};
    glGenTextures(1, &texture->name);
    texture->width = canvasWidth;
    texture->height = canvasHeight;
    texture->mode = flags & TEXTURE_CREATE_MASK;
    texture->scaleS = static_cast<float>(width) / static_cast<float>(canvasWidth);
    texture->scaleT = static_cast<float>(height) / static_cast<float>(canvasHeight);
    texture->scaleR = 1.0f;

    clearGLErrors();
    glBindTexture(GL_TEXTURE_2D, texture->name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLint built = 0;
    if (texture->mode & TF_NO_MIPMAP)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, canvasWidth, canvasHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, canvas);
    else
        built =
            gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, canvasWidth, canvasHeight, GL_RGBA, GL_UNSIGNED_BYTE, canvas);
    const GLenum uploaded = glGetError();

    std::free(alpha);
    std::free(colour);
    std::free(canvas);
    // A texture the GL did not take would draw as nothing, or as a scaled-down copy.
    const char* path = colourPath ? colourPath : alphaPath;
    if (built != 0 || uploaded != GL_NO_ERROR) {
        plixFatalf("error loading texture: %s (%dx%d: %s)", path, canvasWidth, canvasHeight,
                   built != 0 ? reinterpret_cast<const char*>(gluErrorString(GLenum(built))) : glErrorName(uploaded));
        glDeleteTextures(1, &texture->name);
        delete texture;
        return placeholder();
    }
    plixAssetCreated();
    return texture;
}

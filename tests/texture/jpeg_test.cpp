// Pictures: power-of-two rounding, the white canvas and its scales, alpha companions, and
// files the decoder must refuse with a message of our own instead of ending the process.
#include "engine/base/fatal.h"
#include "engine/base/gl.h"
#include "engine/graphics/texture/texture.h"
#include "tests/gl_fixture.h"
#include "tests/texture/jpeg_writer.h"
#include "tests/texture/texture_readback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

// The address sanitizer reserves terabytes of address space, so an address space limit
// cannot stand for low memory under it.
#if defined(__SANITIZE_ADDRESS__)
#define PLIX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang is asked through __has_feature, GCC defines __SANITIZE_ADDRESS__. The inner condition has
// a line of its own because a preprocessor without __has_feature could not parse the call, even
// behind a defined() test.
#define PLIX_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef PLIX_ADDRESS_SANITIZER
// The macro ends up as 0 or 1 in every build, so the memory test can use a plain #if.
#define PLIX_ADDRESS_SANITIZER 0
#endif

namespace
{

// Held as a local by tests in which a refusal must return to the caller. The destructor runs on an
// early return too, so the variable does not stay set for the tests that expect an exit.
struct DeveloperVariable {
    DeveloperVariable() { setenv("FUCK_PLIX", "1", 1); }
    ~DeveloperVariable() { unsetenv("FUCK_PLIX"); }
};

// Files share one folder, so using a name again writes over the earlier picture.
std::string fixturePath(const std::string& name)
{
    return scratchFolder() + "/" + name;
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces a file that exists. An empty vector still creates a file, of length zero, which the
// empty-file case relies on.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// An empty rgb stands for a refused picture. Otherwise it holds width * height * 3 bytes, row by
// row.
struct Decoded {
    std::vector<uint8_t> rgb;
    int width = 0;
    int height = 0;
};

// The decoder's buffer belongs to the caller, so it is copied into a vector and released with
// std::free, which accepts the null of a refused file. The cast comes before the multiplication so
// that the product is formed in size_t and not in int.
Decoded decode(const std::string& path)
{
    Decoded out;
    unsigned char* pixels = decodeJpeg(path.c_str(), &out.width, &out.height);
    if (pixels)
        out.rgb.assign(pixels, pixels + static_cast<size_t>(out.width) * out.height * 3);
    std::free(pixels);
    return out;
}

// The fixtures every refusal test uses, made once.
struct BadFile {
    std::string path;
    std::string message;
};

// Writes one file for each kind of refusal and pairs it with the exact message expected, without
// the program's prefix. The death tests add that prefix, while the tests under the developer
// variable compare the recorded text as it is.
std::vector<BadFile> badFiles()
{
    std::vector<BadFile> files;

    const std::string text = fixturePath("notes.jpg");
    // The message quotes the first two bytes: 'h' is 0x68 and 'e' is 0x65.
    writeBytes(text, {'h', 'e', 'l', 'l', 'o', '\n'});
    files.push_back({text, "error decoding file: " + text + " (Not a JPEG file: starts with 0x68 0x65)"});

    const std::string whole = fixturePath("whole.jpg");
    writeGradientJpeg(whole, 64, 64);
    std::vector<uint8_t> bytes = fileBytes(whole);
    // Half of a good file. libjpeg only warns about a premature end and fills in the missing part,
    // so this case requires the decoder to treat such a warning as a refusal.
    bytes.resize(bytes.size() / 2);
    const std::string truncated = fixturePath("truncated.jpg");
    writeBytes(truncated, bytes);
    files.push_back({truncated, "error decoding file: " + truncated + " (Premature end of JPEG file)"});

    const std::string empty = fixturePath("empty.jpg");
    writeBytes(empty, {});
    files.push_back({empty, "error decoding file: " + empty + " (Empty input file)"});

    // A restart marker in the middle of the entropy-coded data.
    bytes = fileBytes(whole);
    // Two neighbouring bytes form the marker: in a file of 1000 bytes they would be 600 and 601.
    // The whole file was read again above because the vector had been cut in half for the
    // truncated case.
    bytes[bytes.size() * 3 / 5] = 0xFF;
    bytes[bytes.size() * 3 / 5 + 1] = 0xD3;
    const std::string corrupt = fixturePath("corrupt.jpg");
    writeBytes(corrupt, bytes);
    files.push_back(
        {corrupt, "error decoding file: " + corrupt + " (Corrupt JPEG data: premature end of data segment)"});

    const std::string grey = fixturePath("grey.jpg");
    // One byte for each of the 8 x 8 pixels. The CMYK picture below has four, hence its 256.
    writeJpeg(grey, 8, 8, std::vector<uint8_t>(64, 100), JpegKind::Greyscale);
    files.push_back({grey, "error decoding file: " + grey + " (greyscale picture; pictures must be colour)"});

    const std::string cmyk = fixturePath("cmyk.jpg");
    writeJpeg(cmyk, 8, 8, std::vector<uint8_t>(256, 100), JpegKind::Cmyk);
    files.push_back({cmyk, "error decoding file: " + cmyk + " (CMYK picture; pictures must be colour)"});

    // A header that claims a width of 65535: refused before any pixel memory is taken.
    bytes = fileBytes(whole);
    // The bound keeps the furthest byte touched, i + 8, inside the vector. Counted from the
    // marker, the length is at 2 and 3, the precision at 4, the height at 5 and 6 and the width at
    // 7 and 8. Only the first match is changed.
    for (size_t i = 0; i + 8 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) { // start of frame: length, precision, height, width
            bytes[i + 7] = 0xFF;
            bytes[i + 8] = 0xFF;
            break;
        }
    }
    const std::string huge = fixturePath("huge.jpg");
    writeBytes(huge, bytes);
    files.push_back({huge, "error decoding file: " + huge + " (Maximum supported image dimension is 65500 pixels)"});

    // Never written. The case holds as long as no test creates a file of this name.
    const std::string missing = fixturePath("missing.jpg");
    files.push_back({missing, "error opening file: " + missing});
    return files;
}

TEST(NextPowerOfTwo, RoundsUpToThePowerThatHoldsN)
{
    // Powers of two map to themselves, one more than a power goes to the next (1025 to 2048), and
    // 0 gives 1.
    const int cases[][2] = {{1, 1},       {2, 2},       {3, 4},         {5, 8},         {640, 1024},
                            {1024, 1024}, {1025, 2048}, {65535, 65536}, {65536, 65536}, {0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(nextPowerOfTwo(c[0]), c[1]) << "n = " << c[0];
}

TEST(JpegRefusal, EndsTheProgramWithTheFileAndTheReason)
{
    // Earlier tests leave the rasterizer's threads running: re-run the binary instead of forking.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With the variable set, the refusals would return and the child would not exit with code 1.
    unsetenv("FUCK_PLIX");
    for (const BadFile& bad : badFiles()) {
        SCOPED_TRACE(bad.path);
        int width = 0, height = 0;
        // The expected text is matched as a regular expression, and these messages contain
        // parentheses and dots, hence literalPattern.
        EXPECT_EXIT(decodeJpeg(bad.path.c_str(), &width, &height), testing::ExitedWithCode(1),
                    literalPattern("VOXA: Ombravel: error: " + bad.message));
    }
    // With neither a colour nor an alpha picture there is nothing to load, and the message names
    // no file.
    EXPECT_EXIT(loadJpegTexture(nullptr, nullptr, 0), testing::ExitedWithCode(1), "VOXA: Ombravel: error: stoopid");

    const std::string colourPath = fixturePath("mismatch.jpg");
    const std::string alphaPath = fixturePath("mismatch_a.jpg");
    ASSERT_TRUE(writeGradientJpeg(colourPath, 64, 32));
    // One row short of the colour picture: even the smallest difference in size is refused, and
    // the message names both files.
    ASSERT_TRUE(writeGradientJpeg(alphaPath, 64, 31));
    EXPECT_EXIT(loadJpegTexture(colourPath.c_str(), alphaPath.c_str(), 0), testing::ExitedWithCode(1),
                literalPattern("VOXA: Ombravel: error: alpha picture " + alphaPath + " is 64x31, not 64x32 like " +
                               colourPath));
}

// Adds nothing to the GL fixture. It gives the tests that need a context a suite of their own,
// apart from the refusals above.
class Jpeg : public GLTest
{
};

TEST_F(Jpeg, AWideOddPictureSitsTopRowFirstInAWhiteCanvas)
{
    const std::string path = fixturePath("wide.jpg");
    ASSERT_TRUE(writeGradientJpeg(path, 640, 480));
    const Decoded picture = decode(path);
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 480);
    // The file's top row is its first: green rises from 0 at the top to 255 at the bottom.
    EXPECT_LE(picture.rgb[1], 3);
    // The green byte of the first pixel in the last row, 479. JPEG is lossy, so the ends of the
    // gradient get a tolerance of 3.
    EXPECT_GE(picture.rgb[(479 * 640) * 3 + 1], 252);

    const Texture* texture = kept(loadJpegTexture(path.c_str(), nullptr, 0));
    ASSERT_NE(texture, nullptr);
    // 640 rounds up to 1024 and 480 to 512. The scales are the covered parts, 640 / 1024 = 0.625
    // and 480 / 512 = 0.9375, both exact in a float, so they can be compared with ==.
    EXPECT_EQ(texture->width, 1024);
    EXPECT_EQ(texture->height, 512);
    EXPECT_EQ(texture->scaleS, 0.625f);
    EXPECT_EQ(texture->scaleT, 0.9375f);
    EXPECT_EQ(texture->scaleR, 1.0f);
    EXPECT_EQ(texture->mode, 0u);
    EXPECT_EQ(static_cast<int>(texture->width * texture->scaleS), 640);
    EXPECT_EQ(static_cast<int>(texture->height * texture->scaleT), 480);

    const std::vector<uint8_t> image = levelImage(texture, 0);
    ASSERT_EQ(image.size(), 1024u * 512 * 4);
    // Mismatches are counted and checked once after the loop. A separate expectation for each of
    // the 524288 texels could flood the output.
    int wrongInside = 0, wrongOutside = 0;
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 1024; ++x) {
            const uint8_t* texel = &image[(static_cast<size_t>(y) * 1024 + x) * 4];
            if (x < 640 && y < 480) {
                // Compared with a decode of the same file, not with the gradient as written, so
                // the loss of the compression is the same on both sides and the match can be
                // exact.
                const uint8_t* rgb = &picture.rgb[(static_cast<size_t>(y) * 640 + x) * 3];
                wrongInside += texel[0] != rgb[0] || texel[1] != rgb[1] || texel[2] != rgb[2] || texel[3] != 255;
            } else {
                // Outside the picture, to its right and below it, the canvas must be opaque white.
                wrongOutside += texel[0] != 255 || texel[1] != 255 || texel[2] != 255 || texel[3] != 255;
            }
        }
    }
    EXPECT_EQ(wrongInside, 0);
    EXPECT_EQ(wrongOutside, 0);
    // The GLU builder made the whole chain down to 1 x 1.
    EXPECT_EQ(levelCount(texture), 11);
    expectNoGLError();
}

TEST_F(Jpeg, OnlyTheCreationBitsOfTheFlagsStay)
{
    const std::string path = fixturePath("small.jpg");
    ASSERT_TRUE(writeGradientJpeg(path, 16, 16));
    const Texture* texture =
        kept(loadJpegTexture(path.c_str(), nullptr, TF_NO_MIPMAP | TF_CUBE_MAP | TF_CLAMP | 0x540));
    // TF_CLAMP and the bits of 0x540 are dropped from the stored mode. Every later bind adds that
    // mode to its flags, so a bit kept here would act on all of them.
    EXPECT_EQ(texture->mode, TF_NO_MIPMAP | TF_CUBE_MAP);
    EXPECT_EQ(texture->scaleS, 1.0f);
    // TF_NO_MIPMAP works at creation as well: only the base level is made.
    EXPECT_EQ(levelCount(texture), 1);
}

TEST_F(Jpeg, AlphaComesFromTheCompanionsRedChannel)
{
    const std::string colourPath = fixturePath("logo.jpg");
    const std::string alphaPath = fixturePath("logo_a.jpg");
    ASSERT_TRUE(writeGradientJpeg(colourPath, 48, 20));
    // The companion's red runs the other way, so it cannot be confused with the colour's.
    std::vector<uint8_t> mask(48 * 20 * 3);
    for (int i = 0; i < 48 * 20; ++i) {
        // Falls from 255 at the left to 255 - 47 * 5 = 20 at the right, so it stays within a byte.
        // Green and blue are constant, so alpha taken from either of them would not follow the
        // red.
        mask[i * 3 + 0] = static_cast<uint8_t>(255 - (i % 48) * 5);
        mask[i * 3 + 1] = 40;
        mask[i * 3 + 2] = 200;
    }
    ASSERT_TRUE(writeJpeg(alphaPath, 48, 20, mask));
    // The expected values come from the decoded files, because compression shifts the bytes that
    // were written.
    const Decoded colour = decode(colourPath);
    const Decoded alpha = decode(alphaPath);

    struct Case {
        const char* colour;
        const char* alpha;
    };
    // The second case has no colour picture: the texels must then be white, with only the alpha
    // taken from the companion.
    for (const Case c : {Case{colourPath.c_str(), alphaPath.c_str()}, Case{nullptr, alphaPath.c_str()}}) {
        SCOPED_TRACE(c.colour ? "with colour" : "alpha only");
        const Texture* texture = kept(loadJpegTexture(c.colour, c.alpha, 0));
        // 48 x 20 rounds up to 64 x 32, giving the scales 48 / 64 = 0.75 and 20 / 32 = 0.625.
        EXPECT_EQ(texture->width, 64);
        EXPECT_EQ(texture->height, 32);
        EXPECT_EQ(texture->scaleS, 0.75f);
        EXPECT_EQ(texture->scaleT, 0.625f);
        const std::vector<uint8_t> image = levelImage(texture, 0);
        int wrong = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 64; ++x) {
                const uint8_t* texel = &image[(static_cast<size_t>(y) * 64 + x) * 4];
                // Opaque white is right outside the picture and is the starting point inside it,
                // where alpha is replaced in both cases and colour only when there is a colour
                // picture.
                uint8_t expected[4] = {255, 255, 255, 255};
                if (x < 48 && y < 20) {
                    const size_t at = (static_cast<size_t>(y) * 48 + x) * 3;
                    if (c.colour) {
                        expected[0] = colour.rgb[at];
                        expected[1] = colour.rgb[at + 1];
                        expected[2] = colour.rgb[at + 2];
                    }
                    // The index points at the first of a pixel's three bytes, the companion's red.
                    expected[3] = alpha.rgb[at];
                }
                for (int k = 0; k < 4; ++k)
                    wrong += texel[k] != expected[k];
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(Jpeg, RefusedFilesGiveTheirMessageAndAWhiteTexelUnderTheDeveloperVariable)
{
    DeveloperVariable set;
    std::vector<BadFile> cases = badFiles();
    const std::string colourPath = fixturePath("pair.jpg");
    const std::string alphaPath = fixturePath("pair_a.jpg");
    ASSERT_TRUE(writeGradientJpeg(colourPath, 64, 32));
    ASSERT_TRUE(writeGradientJpeg(alphaPath, 32, 32));

    // An empty path is handed to the loader as a null pointer.
    struct Call {
        std::string colour, alpha, message;
    };
    std::vector<Call> calls;
    for (const BadFile& bad : cases) {
        // Each bad file is tried twice, as the colour picture and as the companion of a good one.
        // The message must be the same and name the bad file.
        calls.push_back({bad.path, "", bad.message});
        calls.push_back({colourPath, bad.path, bad.message});
    }
    calls.push_back({colourPath, alphaPath, "alpha picture " + alphaPath + " is 32x32, not 64x32 like " + colourPath});
    calls.push_back({"", "", "stoopid"});

    for (const Call& call : calls) {
        SCOPED_TRACE(call.message);
        const int before = lastMessage.count;
        const Texture* texture = kept(loadJpegTexture(call.colour.empty() ? nullptr : call.colour.c_str(),
                                                      call.alpha.empty() ? nullptr : call.alpha.c_str(), 0));
        // Exactly one message for each call: the loader must not follow the decoder's message with
        // one of its own.
        EXPECT_EQ(lastMessage.count, before + 1);
        EXPECT_STREQ(lastMessage.text, call.message.c_str());
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->width, 1);
        EXPECT_EQ(texture->height, 1);
        EXPECT_EQ(levelImage(texture, 0), (std::vector<uint8_t>{255, 255, 255, 255}));
    }
    expectNoGLError();
}

// A small file whose header declares another size: the frame header's height and width.
std::string pictureDeclaring(const std::string& name, int width, int height)
{
    const std::string whole = fixturePath("declared_base.jpg");
    writeGradientJpeg(whole, 64, 64);
    std::vector<uint8_t> bytes = fileBytes(whole);
    for (size_t i = 0; i + 8 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            // JPEG stores these sizes with the high byte first: 16384 becomes 0x40, 0x00. A value
            // above 65535 would lose its upper bits here.
            bytes[i + 5] = uint8_t(height >> 8);
            bytes[i + 6] = uint8_t(height);
            bytes[i + 7] = uint8_t(width >> 8);
            bytes[i + 8] = uint8_t(width);
            break;
        }
    }
    const std::string path = fixturePath(name);
    writeBytes(path, bytes);
    return path;
}

TEST_F(Jpeg, APictureLargerThanTheGLCanHoldIsRefusedBeforeDecoding)
{
    DeveloperVariable set;
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    ASSERT_GT(side, 0);
    // The header has 16 bits for each side, so twice the GL's limit must still fit.
    ASSERT_LE(side * 2, 65535);
    const std::string path = pictureDeclaring("declared_huge.jpg", side * 2, side * 2);
    const std::string size = std::to_string(side * 2) + "x" + std::to_string(side * 2);
    const std::string limit = std::to_string(side) + "x" + std::to_string(side);
    const std::string message =
        "error decoding file: " + path + " (" + size + " is larger than the " + limit + " textures this GL can hold)";
    EXPECT_TRUE(decode(path).rgb.empty());
    // The expected side is a std::string, so this compares the characters and not the pointers.
    EXPECT_EQ(lastMessage.text, message);
    // As the colour picture or as the alpha companion, the loader gives back a white texel.
    for (const auto& [colour, alpha] :
         {std::pair{path.c_str(), (const char*)nullptr}, std::pair{(const char*)nullptr, path.c_str()}}) {
        const Texture* texture = kept(loadJpegTexture(colour, alpha, 0));
        EXPECT_EQ(lastMessage.text, message);
        EXPECT_EQ(texture->width, 1);
    }
    // A picture of exactly the largest size is not refused for its size (it is still a
    // 64 x 64 file underneath, so it fails later for what it really is).
    const std::string atLimit = pictureDeclaring("declared_limit.jpg", side, 1);
    // The pixels are not needed: only the message matters, and it must not be the one about the
    // size.
    decode(atLimit);
    EXPECT_EQ(std::string(lastMessage.text).find("textures this GL can hold"), std::string::npos) << lastMessage.text;
    expectNoGLError();
}

TEST_F(Jpeg, APictureLargerThanTheMemoryLeftIsRefusedBeforeDecoding)
{
#if PLIX_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer keeps its own address space limits";
#endif
    DeveloperVariable set;
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    // Stays within the GL's limit and below libjpeg's 65500, so memory is the only reason left for
    // a refusal. At 16000 x 16000 the RGB bytes alone come to 768000000, far more than the
    // 268435456 allowed below.
    const int width = std::min(side, 16000);
    const std::string path = pictureDeclaring("declared_big.jpg", width, width);
    // A quarter of a gigabyte more address space than the process holds now.
    std::ifstream statm("/proc/self/statm");
    // The first number in statm is the total size of the process's address space, counted in
    // pages.
    unsigned long long pages = 0;
    statm >> pages;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    rlimit tight = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, because an ordinary process
    // could not raise it again afterwards.
    tight.rlim_cur = pages * uint64_t(sysconf(_SC_PAGESIZE)) + (256u << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    const Decoded picture = decode(path);
    // The limit is lifted straight after the decode and before the checks, which allocate strings
    // themselves and could otherwise fail for want of memory.
    ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);
    EXPECT_TRUE(picture.rgb.empty());
    const std::string prefix =
        "error decoding file: " + path + " (" + std::to_string(width) + "x" + std::to_string(width) + " needs ";
    const std::string text = lastMessage.text;
    // Only the text around the two amounts is compared, since the available memory differs from
    // run to run. If the message is shorter than the prefix, substr returns what there is and the
    // comparison fails cleanly.
    EXPECT_EQ(text.substr(0, prefix.size()), prefix);
    EXPECT_NE(text.find(" MB to load, and only "), std::string::npos) << text;
    EXPECT_NE(text.find(" MB are available)"), std::string::npos) << text;
}

} // namespace

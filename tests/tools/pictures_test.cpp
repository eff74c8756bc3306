// The generated pictures and banner: written once per suite into a private folder and read
// back with libjpeg, as the demo's loader reads them.
#include "tests/tools/pictures_support.h"
#include "tools/assetgen/assetgen.h"
#include "tools/assetgen/font.h"
#include "tools/assetgen/jpeg_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

const char* const kPictureNames[] = {"pallero1.jpg",   "voxa.jpg",      "voxa_a.jpg", "ombravel.jpg",
                                     "ombravel_a.jpg", "endscreen.jpg", "iris.jpg"};

fs::path makeFolder(const char* tag)
{
    const fs::path dir = fs::temp_directory_path() / ("pictures_test." + std::to_string(getpid()) + "." + tag);
    fs::create_directories(dir);
    return dir;
}

// Largest channel value within margin pixels of the picture's border.
int borderMax(const Decoded& img, int margin)
{
    int most = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (x < margin || y < margin || x >= img.width - margin || y >= img.height - margin)
                for (int k = 0; k < 3; ++k)
                    most = std::max(most, int(img.at(x, y)[k]));
    return most;
}

class Pictures : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        folder = makeFolder("a");
        generated = writePictures(folder.string()) && writeBanner((folder / "banner.bmp").string());
        for (const char* name : kPictureNames)
            decoded[name] = decodeJpegFile((folder / name).string());
    }
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        decoded.clear();
    }
    void SetUp() override { ASSERT_TRUE(generated); }

    static inline fs::path folder;
    static inline bool generated = false;
    static inline std::map<std::string, Decoded> decoded;
};

TEST_F(Pictures, EachFileIsABaselineColourJpegOfItsSize)
{
    struct Case {
        const char* name;
        int width, height;
    };
    const Case cases[] = {
        {"pallero1.jpg", 256, 256},  {"voxa.jpg", 960, 540},        {"voxa_a.jpg", 960, 540},
        {"ombravel.jpg", 1024, 576}, {"ombravel_a.jpg", 1024, 576}, {"endscreen.jpg", 1024, 576},
        {"iris.jpg", 1024, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded& img = decoded[c.name];
        EXPECT_EQ(img.width, c.width);
        EXPECT_EQ(img.height, c.height);
        EXPECT_EQ(img.fileComponents, 3);
        EXPECT_EQ(img.fileSpace, JCS_YCbCr);
        EXPECT_FALSE(img.progressive);
    }
}

TEST_F(Pictures, ASecondRunWritesTheSameBytes)
{
    const fs::path again = makeFolder("b");
    ASSERT_TRUE(writePictures(again.string()));
    ASSERT_TRUE(writeBanner((again / "banner.bmp").string()));
    std::vector<std::string> names(std::begin(kPictureNames), std::end(kPictureNames));
    names.push_back("banner.bmp");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto first = readFileBytes((folder / name).string());
        EXPECT_FALSE(first.empty());
        EXPECT_TRUE(first == readFileBytes((again / name).string()));
    }
    // Nothing else lands in the folder the driver publishes from.
    EXPECT_EQ(std::distance(fs::directory_iterator(again), fs::directory_iterator()), long(names.size()));
    fs::remove_all(again);
}

// The companion is grey antialiased coverage of letters that lie wholly inside the picture,
// and the colour picture is white wherever the companion lets it show.
TEST_F(Pictures, CompanionsAreLetterCoverageOverWhiteLetters)
{
    const std::pair<const char*, const char*> pairs[] = {{"voxa.jpg", "voxa_a.jpg"},
                                                         {"ombravel.jpg", "ombravel_a.jpg"}};
    for (const auto& [colourName, alphaName] : pairs) {
        SCOPED_TRACE(alphaName);
        const Decoded& colour = decoded[colourName];
        const Decoded& alpha = decoded[alphaName];
        ASSERT_EQ(alpha.width, colour.width);
        ASSERT_EQ(alpha.height, colour.height);
        long full = 0, partial = 0, notWhite = 0, notGrey = 0;
        for (int y = 0; y < alpha.height; ++y)
            for (int x = 0; x < alpha.width; ++x) {
                const unsigned char* a = alpha.at(x, y);
                const unsigned char* c = colour.at(x, y);
                notGrey += std::abs(a[0] - a[1]) > 3 || std::abs(a[1] - a[2]) > 3;
                full += a[0] > 240;
                partial += a[0] > 40 && a[0] < 215;
                if (a[0] > 200)
                    notWhite += std::min({c[0], c[1], c[2]}) < 235;
            }
        EXPECT_EQ(notGrey, 0);
        EXPECT_EQ(notWhite, 0);
        // Large letters: a sizeable inked area, with an antialiased rim around it.
        const long area = long(alpha.width) * alpha.height;
        EXPECT_GT(full, area / 40);
        EXPECT_LT(full, area / 2);
        EXPECT_GT(partial, full / 200);
        EXPECT_LE(borderMax(alpha, 16), 8);
    }
}

// Added over the frame: the background must be black so that it stays invisible.
TEST_F(Pictures, EndPictureIsLightLetteringOnBlack)
{
    const Decoded& end = decoded["endscreen.jpg"];
    EXPECT_LE(borderMax(end, 40), 4);
    int brightest = 0;
    for (unsigned char v : end.rgb)
        brightest = std::max(brightest, int(v));
    EXPECT_GE(brightest, 245);
}

// Blended additively as a square sprite: bright in the middle, black all round its edge.
TEST_F(Pictures, SparkleIsBrightInTheMiddleAndBlackAtTheEdge)
{
    const Decoded& sparkle = decoded["pallero1.jpg"];
    ASSERT_EQ(sparkle.width, sparkle.height);
    const unsigned char* centre = sparkle.at(sparkle.width / 2, sparkle.height / 2);
    for (int k = 0; k < 3; ++k)
        EXPECT_GE(centre[k], 245);
    EXPECT_LE(borderMax(sparkle, 4), 3);
}

// The iris wraps a sphere, longitude along x: the step from the last column to the first
// must look like any step between neighbouring columns.
TEST_F(Pictures, IrisIsSeamlessAcrossItsLongitudeWrap)
{
    const Decoded& iris = decoded["iris.jpg"];
    ASSERT_GT(iris.width, 2);
    double seam = 0.0, neighbours = 0.0;
    for (int y = 0; y < iris.height; ++y)
        for (int k = 0; k < 3; ++k) {
            seam += std::abs(iris.at(iris.width - 1, y)[k] - iris.at(0, y)[k]);
            for (int x = 0; x + 1 < iris.width; ++x)
                neighbours += std::abs(iris.at(x + 1, y)[k] - iris.at(x, y)[k]);
        }
    seam /= 3.0 * iris.height;
    neighbours /= 3.0 * iris.height * (iris.width - 1);
    EXPECT_GT(neighbours, 1.0);        // a textured picture, not a flat one
    EXPECT_LT(seam, 1.3 * neighbours); // an unrelated column pair differs about twice as much
}

// Polar layout, pupil at the top row: dark pupil, amber near it, blue-grey further out,
// dark again at the far pole.
TEST_F(Pictures, IrisRingsRunFromPupilToFarPole)
{
    const Decoded& iris = decoded["iris.jpg"];
    auto rowMean = [&](double fraction, int k) {
        const int y = std::min(iris.height - 1, int(fraction * iris.height));
        double sum = 0.0;
        for (int x = 0; x < iris.width; ++x)
            sum += iris.at(x, y)[k];
        return sum / iris.width;
    };
    for (int k = 0; k < 3; ++k) {
        EXPECT_LT(rowMean(0.02, k), 12.0);
        EXPECT_LT(rowMean(0.995, k), 12.0);
    }
    EXPECT_GT(rowMean(0.2, 0), rowMean(0.2, 2) + 40.0);   // amber: red over blue
    EXPECT_GT(rowMean(0.55, 2), rowMean(0.55, 0) + 15.0); // blue-grey: blue over red
}

uint32_t little(const std::vector<unsigned char>& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | b[at + i];
    return v;
}

TEST_F(Pictures, BannerIsAnUncompressed24BitBitmapOfWhiteLettersOnBlack)
{
    const auto bmp = readFileBytes((folder / "banner.bmp").string());
    ASSERT_EQ(bmp.size(), 54u + 320u * 100u * 3u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(little(bmp, 2, 4), bmp.size());
    EXPECT_EQ(little(bmp, 10, 4), 54u);  // pixel offset
    EXPECT_EQ(little(bmp, 14, 4), 40u);  // info header size
    EXPECT_EQ(little(bmp, 18, 4), 320u); // width
    EXPECT_EQ(little(bmp, 22, 4), 100u); // height, positive: bottom-up
    EXPECT_EQ(little(bmp, 26, 2), 1u);   // planes
    EXPECT_EQ(little(bmp, 28, 2), 24u);  // bits per pixel
    EXPECT_EQ(little(bmp, 30, 4), 0u);   // BI_RGB
    long white = 0, coloured = 0, borderInk = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 320; ++x) {
            const unsigned char* p = &bmp[54 + (size_t(y) * 320 + x) * 3];
            white += p[0] == 255;
            coloured += p[0] != p[1] || p[1] != p[2];
            if (x < 4 || y < 4 || x >= 316 || y >= 96)
                borderInk += p[0] != 0;
        }
    EXPECT_GT(white, 320 * 100 / 20);
    EXPECT_EQ(coloured, 0);
    EXPECT_EQ(borderInk, 0);
}

TEST(PictureErrors, MissingFontNamesThePackage)
{
    Coverage cover;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(renderText("/nonexistent/DejaVuSerif-Bold.ttf", "VOXA", 40, 0, cover));
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("/nonexistent/DejaVuSerif-Bold.ttf"), std::string::npos) << text;
    EXPECT_NE(text.find("fonts-dejavu-core"), std::string::npos) << text;
}

TEST(PictureErrors, UnwritableDestinationsFailWithAReason)
{
    const unsigned char pixel[3] = {1, 2, 3};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(writeJpeg("/nonexistent/dir/x.jpg", 1, 1, pixel));
    EXPECT_FALSE(writePictures("/nonexistent/dir"));
    EXPECT_FALSE(writeBanner("/nonexistent/dir/banner.bmp"));
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("cannot write /nonexistent/dir/x.jpg"), std::string::npos) << text;
    EXPECT_NE(text.find("cannot write /nonexistent/dir/banner.bmp"), std::string::npos) << text;
}

} // namespace

// writePictures: draws the seven pictures the demo loads and writes them as JPEG files, plus
// the helpers the pictures share. Sizes: the logo, title and end picture are laid over the
// whole 16:9 picture area, so they are 16:9 and not powers of two (the loader puts them on a
// larger canvas). The sparkle and the iris are bound with repeating texture coordinates; a
// picture smaller than its power-of-two storage would then wrap onto the loader's white
// canvas at its edges (a white rim on every sparkle, a white seam down the iris sphere), so
// those two ship at exactly their storage size.
#include "tools/assetgen/assetgen.h"

#include "tools/assetgen/font.h"
#include "tools/assetgen/jpeg_write.h"
#include "tools/assetgen/pictures.h"

#include <algorithm>
#include <cmath>

bool writePictureFile(const std::string& dir, const char* name, const Image& img)
{
    std::vector<unsigned char> bytes(img.rgb.size());
    const float* from = img.rgb.data();
    unsigned char* to = bytes.data();
    for (size_t i = 0, n = bytes.size(); i < n; ++i) {
        const float v = from[i] < 0.0f ? 0.0f : from[i] > 1.0f ? 1.0f : from[i];
        to[i] = (unsigned char)(v * 255.0f + 0.5f);
    }
    return writeJpeg(dir + "/" + name, img.width, img.height, bytes.data());
}

void paintCoverage(Image& img, const Coverage& cover, int x, int y, const float colour[3])
{
    for (int row = std::max(0, -y); row < cover.height && y + row < img.height; ++row)
        for (int col = std::max(0, -x); col < cover.width && x + col < img.width; ++col) {
            const float c = cover.at(col, row) * (1.0f / 255.0f);
            float* p = img.at(x + col, y + row);
            for (int k = 0; k < 3; ++k)
                p[k] += colour[k] * c;
        }
}

bool writePictures(const std::string& dir)
{
    Image sparkle(kSparkleSize, kSparkleSize);
    drawSparkle(sparkle);
    if (!writePictureFile(dir, "pallero1.jpg", sparkle))
        return false;

    Image logo(kLogoWidth, kLogoHeight), logoAlpha(kLogoWidth, kLogoHeight);
    if (!drawLogo(logo, logoAlpha) || !writePictureFile(dir, "voxa.jpg", logo) ||
        !writePictureFile(dir, "voxa_a.jpg", logoAlpha))
        return false;

    Image title(kTitleWidth, kTitleHeight), titleAlpha(kTitleWidth, kTitleHeight);
    if (!drawTitle(title, titleAlpha) || !writePictureFile(dir, "ombravel.jpg", title) ||
        !writePictureFile(dir, "ombravel_a.jpg", titleAlpha))
        return false;

    Image end(kEndWidth, kEndHeight);
    if (!drawEndPicture(end) || !writePictureFile(dir, "endscreen.jpg", end))
        return false;

    Image iris(kIrisWidth, kIrisHeight);
    drawIris(iris);
    return writePictureFile(dir, "iris.jpg", iris);
}

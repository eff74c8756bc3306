// The picture generator's working image: linear float RGB in 0..1, rows top first, and the
// small helpers every picture shares (writing it as a JPEG, painting one channel of text
// coverage into it). The pictures themselves live in pictures_*.cpp.
#pragma once

#include <string>
#include <vector>

struct Coverage;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<float> rgb; // width * height * 3

    Image(int w, int h) : width(w), height(h), rgb(size_t(w) * h * 3, 0.0f) {}
    float* at(int x, int y) { return &rgb[(size_t(y) * width + x) * 3]; }
    const float* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

// Writes img to dir/name as a three-component JPEG, values clamped to 0..1 and rounded.
bool writePictureFile(const std::string& dir, const char* name, const Image& img);

// Adds colour * coverage to img with its top-left corner at (x, y), clamping to the image.
void paintCoverage(Image& img, const Coverage& cover, int x, int y, const float colour[3]);

// Each picture, drawn into a new image of the size it ships at.
bool drawLogo(Image& colour, Image& alpha);
bool drawTitle(Image& colour, Image& alpha);
bool drawEndPicture(Image& img);
void drawIris(Image& img);
void drawSparkle(Image& img);

// Shipping sizes. The overlay pictures are stretched over the whole 16:9 picture area, so
// they are 16:9 themselves; the sparkle and the iris are sampled with wrapping texture
// coordinates, so their storage must be exactly the picture (see pictures.cpp).
constexpr int kLogoWidth = 960, kLogoHeight = 540;
constexpr int kTitleWidth = 1024, kTitleHeight = 576;
constexpr int kEndWidth = 1024, kEndHeight = 576;
constexpr int kIrisWidth = 1024, kIrisHeight = 512;
constexpr int kSparkleSize = 256;

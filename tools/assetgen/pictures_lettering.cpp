// The lettering pictures: the logo and the title, each a colour picture with an alpha
// companion, and the end picture, which is added over the frame and so has no companion.
// The companion is the letters' antialiased coverage. The colour picture is white over a
// slightly grown copy of the letters: wherever the companion lets any colour through it is
// white, so the blended edges do not darken, and the JPEG ringing of the hard white-to-black
// step falls where the companion is already zero.
#include "tools/assetgen/font.h"
#include "tools/assetgen/pictures.h"

#include <algorithm>
#include <vector>

namespace
{

// Running maximum (grow) or mean (blur) over a window of 2 * radius + 1 along one axis of a
// width x height plane; step is 1 along rows and width along columns.
void filterLine(float* plane, int width, int height, bool alongX, int radius, bool maximum)
{
    const int length = alongX ? width : height, lines = alongX ? height : width;
    const int step = alongX ? 1 : width, next = alongX ? width : 1;
    std::vector<float> line(length);
    for (int l = 0; l < lines; ++l) {
        float* start = plane + size_t(l) * next;
        for (int i = 0; i < length; ++i)
            line[i] = start[size_t(i) * step];
        for (int i = 0; i < length; ++i) {
            const int from = i - radius < 0 ? 0 : i - radius, to = i + radius >= length ? length - 1 : i + radius;
            float acc = 0.0f;
            for (int k = from; k <= to; ++k)
                acc = maximum ? (line[k] > acc ? line[k] : acc) : acc + line[k];
            start[size_t(i) * step] = maximum ? acc : acc / float(2 * radius + 1);
        }
    }
}

// Puts cover's ink centred on (cx, cy) into alpha as grey coverage and into colour as a
// white plate that covers it with a soft margin. The plate is worked out only around the ink.
void placeLettering(Image& colour, Image& alpha, const Coverage& cover, int cx, int cy)
{
    const int x0 = cx - cover.width / 2, y0 = cy - cover.height / 2;
    const float white[3] = {1.0f, 1.0f, 1.0f};
    paintCoverage(alpha, cover, x0, y0, white);

    constexpr int grow = 3, blur = 2, margin = grow + blur + 1;
    const int w = cover.width + 2 * margin, h = cover.height + 2 * margin;
    std::vector<float> plate(size_t(w) * h, 0.0f);
    for (int y = 0; y < cover.height; ++y)
        for (int x = 0; x < cover.width; ++x)
            plate[size_t(y + margin) * w + x + margin] = cover.at(x, y) * (1.0f / 255.0f);
    for (bool alongX : {true, false})
        filterLine(plate.data(), w, h, alongX, grow, true);
    for (bool alongX : {true, false})
        filterLine(plate.data(), w, h, alongX, blur, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int px = x0 - margin + x, py = y0 - margin + y;
            if (px < 0 || py < 0 || px >= colour.width || py >= colour.height)
                continue;
            const float v = std::min(1.0f, 2.0f * plate[size_t(y) * w + x]);
            float* p = colour.at(px, py);
            p[0] = p[1] = p[2] = std::max(p[0], v);
        }
}

} // namespace

bool drawLogo(Image& colour, Image& alpha)
{
    Coverage cover;
    if (!renderTextToWidth(kSerifBoldFont, "VOXA", colour.width * 62 / 100, 0.06f, cover))
        return false;
    placeLettering(colour, alpha, cover, colour.width / 2, colour.height / 2);
    return true;
}

bool drawTitle(Image& colour, Image& alpha)
{
    Coverage cover;
    if (!renderTextToWidth(kSerifFont, "Ombravel", colour.width * 66 / 100, 0.03f, cover))
        return false;
    placeLettering(colour, alpha, cover, colour.width / 2, colour.height / 2);
    return true;
}

bool drawEndPicture(Image& img)
{
    Coverage group, title, credit;
    if (!renderTextToWidth(kSerifBoldFont, "VOXA", img.width * 34 / 100, 0.06f, group) ||
        !renderTextToWidth(kSerifFont, "Ombravel", img.width * 30 / 100, 0.03f, title) ||
        !renderTextToWidth(kSerifFont, "code, music and pictures by the VOXA crew", img.width * 40 / 100, 0.0f, credit))
        return false;

    // Three lines stacked about the centre, with a short rule between title and credit.
    const int gapTitle = img.height * 6 / 100, gapRule = img.height * 5 / 100, rule = 2;
    const int total = group.height + gapTitle + title.height + 2 * gapRule + rule + credit.height;
    int y = (img.height - total) / 2;
    const float white[3] = {1.0f, 1.0f, 1.0f}, light[3] = {0.78f, 0.8f, 0.82f}, dim[3] = {0.5f, 0.52f, 0.55f};
    paintCoverage(img, group, (img.width - group.width) / 2, y, white);
    y += group.height + gapTitle;
    paintCoverage(img, title, (img.width - title.width) / 2, y, light);
    y += title.height + gapRule;
    for (int r = 0; r < rule; ++r)
        for (int x = img.width * 45 / 100; x < img.width * 55 / 100; ++x)
            std::fill_n(img.at(x, y + r), 3, 0.3f);
    y += rule + gapRule;
    paintCoverage(img, credit, (img.width - credit.width) / 2, y, dim);
    return true;
}

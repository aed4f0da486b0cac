/*
 * Draws the built-in test picture and turns any RGB picture into the 4-bit levels that a mode
 * sends. DrawTestPicture paints each pixel from its band and then inverts it where the circle
 * passes. LevelsForMode scales by area averaging and reduces each value to 0 to 15, in the order
 * in which the lines are sent. TestPictureTransmission joins the two at the mode's own size, so
 * that nothing is blurred by scaling.
 */
#include "radio/test_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "mode/mode_table.h"

namespace radio {
namespace {

constexpr std::array<std::array<uint8_t, 3>, 8> kBars = {{
    {255, 255, 255},
    {255, 255, 0},
    {0, 255, 255},
    {0, 255, 0},
    {255, 0, 255},
    {255, 0, 0},
    {0, 0, 255},
    {0, 0, 0},
}};

void Fill(uint8_t* p, uint8_t r, uint8_t g, uint8_t b) {
    p[0] = r;
    p[1] = g;
    p[2] = b;
}

// The four bands from top to bottom, each a quarter of the height.
void DrawBand(RgbPicture& pic, int x, int y) {
    uint8_t* p = pic.pixel(x, y);
    // With a height of 240, rows 0 to 59 are band 0 and rows 180 to 239 band 3.
    const int band = std::min(3, y * 4 / pic.height);
    switch (band) {
        case 0: {
            // Steps of 17 run from 0 to 255 and fall exactly on the sent levels: at width 320, x =
            // 100 is step 5, value 85, and LevelOf(85) is 5 again.
            const auto v = static_cast<uint8_t>(std::min(15, x * 16 / pic.width) * 17);
            Fill(p, v, v, v);
            break;
        }
        case 1: {
            const auto& bar = kBars[static_cast<size_t>(std::min(7, x * 8 / pic.width))];
            Fill(p, bar[0], bar[1], bar[2]);
            break;
        }
        case 2: {
            // Three groups of stripes, 4, 2 and 1 pixels wide.
            const int group = std::min(2, x * 3 / pic.width);
            // Shifting 4 by the group gives widths 4, 2 and 1; the parity of x / width then
            // alternates black and white.
            const int width = 4 >> group;
            const auto v = static_cast<uint8_t>(((x / width) % 2) * 255);
            Fill(p, v, v, v);
            break;
        }
        default: {
            // Dividing by width - 1 makes the last column reach 255; a picture one pixel wide
            // would divide by zero, so it gets 0.
            const auto v = static_cast<uint8_t>(pic.width > 1 ? x * 255 / (pic.width - 1) : 0);
            Fill(p, v, v, v);
            break;
        }
    }
}

// The circle is measured in fractions of width and height, so it is round on a square display
// whatever the pixel counts.
bool OnCircle(const RgbPicture& pic, int x, int y) {
    // The half pixel measures from pixel centres, which keeps the circle symmetrical. Its radius
    // is 0.4 of the picture and the line reaches 0.012 to either side, about 7.7 pixels across at
    // the sides of a picture 320 wide.
    const double u = (x + 0.5) / pic.width - 0.5;
    const double v = (y + 0.5) / pic.height - 0.5;
    const double r = std::sqrt(u * u + v * v);
    return std::abs(r - 0.4) < 0.012;
}

// Rounds to the nearest level: 8 gives 0.47 and so 0, 9 gives 0.53 and so 1. v must lie within 0
// to 255.
uint8_t LevelOf(double v) {
    return static_cast<uint8_t>(std::lround(v * 15.0 / 255.0));
}

// Area-weighted average of the source pixels under destination pixel (dx, dy), channel c; for an
// enlargement this degenerates to the nearest pixel with blended seams.
double Resample(const RgbPicture& pic, int outWidth, int outHeight, int dx, int dy, int c) {
    // Source pixels per destination pixel. From 3 columns to 2 this is 1.5: destination column 0
    // takes source column 0 whole and half of column 1, so its value is (a + 0.5b) / 1.5.
    const double sx = static_cast<double>(pic.width) / outWidth;
    const double sy = static_cast<double>(pic.height) / outHeight;
    const double x0 = dx * sx;
    const double x1 = x0 + sx;
    const double y0 = dy * sy;
    const double y1 = y0 + sy;
    double sum = 0;
    double weight = 0;
    // The test against the picture's own height, like the one on width below, keeps a rounding
    // error in y1 from reaching past the last row.
    for (int y = static_cast<int>(y0); y < pic.height && y < y1; ++y) {
        const double wy = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
        for (int x = static_cast<int>(x0); x < pic.width && x < x1; ++x) {
            const double wx = std::min<double>(x + 1, x1) - std::max<double>(x, x0);
            sum += wx * wy * pic.pixel(x, y)[c];
            weight += wx * wy;
        }
    }
    return weight > 0 ? sum / weight : 0;
}

}  // namespace

// The sizes are widened before they are multiplied, so that the product is not formed in int. The
// bytes start at zero, which is black.
RgbPicture::RgbPicture(int w, int h)
    : width(w), height(h), rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3) {}

RgbPicture DrawTestPicture(int width, int height) {
    if (width < 1 || height < 1) {
        throw std::invalid_argument("picture size must be positive");
    }
    RgbPicture pic(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            DrawBand(pic, x, y);
            if (OnCircle(pic, x, y)) {
                uint8_t* p = pic.pixel(x, y);
                // All three inverted values are worked out before Fill writes, so the pixel can be
                // changed in place.
                Fill(p, static_cast<uint8_t>(255 - p[0]), static_cast<uint8_t>(255 - p[1]),
                     static_cast<uint8_t>(255 - p[2]));
            }
        }
    }
    return pic;
}

std::vector<uint8_t> LevelsForMode(const RgbPicture& picture, int mode) {
    if (mode < 0 || mode >= kModeCount) {
        throw std::invalid_argument("SSTV mode out of range");
    }
    if (picture.width < 1 || picture.height < 1) {
        throw std::invalid_argument("empty picture");
    }
    const ModeEntry& e = kModeTable[static_cast<size_t>(mode)];
    const int lines = e.pictureLines;
    const int samples = e.samplesPerLine;
    std::vector<uint8_t> levels;
    // Only a hint for the allocation; the real length comes from the loops: lines × samples, three
    // times that in colour modes.
    levels.reserve(static_cast<size_t>(e.sentLines) * static_cast<size_t>(samples));
    for (int line = 0; line < lines; ++line) {
        if (e.colour != 0) {
            // Each colour is a whole scan of the line, so red, green and blue follow each other
            // line by line, not pixel by pixel.
            for (int c = 0; c < 3; ++c) {
                for (int x = 0; x < samples; ++x) {
                    levels.push_back(LevelOf(Resample(picture, samples, lines, x, line, c)));
                }
            }
        } else {
            for (int x = 0; x < samples; ++x) {
                // The luminance weights add up to 1, so a grey pixel keeps its value.
                const double y = 0.299 * Resample(picture, samples, lines, x, line, 0) +
                                 0.587 * Resample(picture, samples, lines, x, line, 1) +
                                 0.114 * Resample(picture, samples, lines, x, line, 2);
                levels.push_back(LevelOf(y));
            }
        }
    }
    return levels;
}

Transmission TestPictureTransmission(int mode) {
    if (mode < 0 || mode >= kModeCount) {
        throw std::invalid_argument("SSTV mode out of range");
    }
    const ModeEntry& e = kModeTable[static_cast<size_t>(mode)];
    return Transmission(mode,
                        LevelsForMode(DrawTestPicture(e.samplesPerLine, e.pictureLines), mode));
}

}  // namespace radio

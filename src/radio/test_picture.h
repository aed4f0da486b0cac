#pragma once
// Pictures on the sending side: the built-in test picture, and the levels a mode sends for a
// picture.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "radio/transmission.h"

namespace radio {

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // three bytes a pixel, row after row

    RgbPicture() = default;
    RgbPicture(int w, int h);
    uint8_t* pixel(int x, int y) { return &rgb[index(x, y)]; }
    const uint8_t* pixel(int x, int y) const { return &rgb[index(x, y)]; }

private:
    size_t index(int x, int y) const {
        return (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    }
};

// A grey wedge of 16 steps, colour bars, vertical lines 4, 2 and 1 pixels wide, a smooth grey ramp,
// and a circle drawn over it all in inverted colours; round at any size when shown square.
RgbPicture DrawTestPicture(int width, int height);

// The mode's sent lines (samplesPerLine levels each) for a picture scaled to the mode's picture
// lines: luminance in black-and-white modes, the red, green and blue scans of each line in colour
// modes; level = round(v × 15 / 255).
std::vector<uint8_t> LevelsForMode(const RgbPicture& picture, int mode);

// The test picture drawn at the mode's own size, as the mode sends it.
Transmission TestPictureTransmission(int mode);

}  // namespace radio

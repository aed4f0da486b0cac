#include "radio/test_picture.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "mode/mode_table.h"

namespace radio {
namespace {

const uint8_t* At(const RgbPicture& pic, double u, double v) {
    return pic.pixel(static_cast<int>(u * pic.width), static_cast<int>(v * pic.height));
}

TEST(TestPicture, BandsSitWhereTheyShouldAtAnySize) {
    for (const auto& [w, h] : {std::pair{128, 128}, std::pair{256, 128}, std::pair{640, 480}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        const RgbPicture pic = DrawTestPicture(w, h);
        ASSERT_EQ(pic.rgb.size(), static_cast<size_t>(w * h * 3));
        // Wedge: step 5 of 16 is 85 in all three channels.
        EXPECT_EQ(At(pic, 5.5 / 16, 0.05)[0], 85);
        EXPECT_EQ(At(pic, 5.5 / 16, 0.05)[2], 85);
        // Bars: the second is yellow, the seventh blue.
        const uint8_t* yellow = At(pic, 1.5 / 8, 0.3);
        EXPECT_EQ(yellow[0] + yellow[1] + yellow[2], 510);
        EXPECT_EQ(yellow[2], 0);
        EXPECT_EQ(At(pic, 6.5 / 8, 0.3)[2], 255);
        EXPECT_EQ(At(pic, 6.5 / 8, 0.3)[0], 0);
        // The finest stripes alternate from pixel to pixel.
        const int y = h * 5 / 8;
        const int x = w - 20;
        EXPECT_NE(pic.pixel(x, y)[0], pic.pixel(x + 1, y)[0]);
        EXPECT_EQ(pic.pixel(x, y)[0], pic.pixel(x + 2, y)[0]);
        // The circle inverts what lies under it: top of the circle over the wedge's middle step.
        const uint8_t* top = At(pic, 0.5, 0.1);
        EXPECT_EQ(top[0], 255 - 8 * 17);
        // It is round in fractions of the picture: at 45 degrees it crosses wedge step 12.
        EXPECT_EQ(At(pic, 0.5 + 0.4 * 0.7071, 0.5 - 0.4 * 0.7071)[1], 255 - 12 * 17);
        EXPECT_EQ(At(pic, 0.5 + 0.3 * 0.7071, 0.5 - 0.4 * 0.7071)[1], 11 * 17);
    }
}

TEST(TestPicture, RejectsEmptySize) {
    EXPECT_THROW(DrawTestPicture(0, 5), std::invalid_argument);
    EXPECT_NO_THROW(DrawTestPicture(1, 1));
}

TEST(LevelsForMode, SizesAndChannelsPerMode) {
    for (int mode = 0; mode < kModeCount; ++mode) {
        const ModeEntry& e = kModeTable[static_cast<size_t>(mode)];
        const RgbPicture pic = DrawTestPicture(e.samplesPerLine, e.pictureLines);
        const std::vector<uint8_t> levels = LevelsForMode(pic, mode);
        ASSERT_EQ(levels.size(), static_cast<size_t>(e.sentLines) * e.samplesPerLine);
        const size_t barLine = e.pictureLines * 3u / 8;
        const size_t yellowX = e.samplesPerLine * 3u / 16;
        if (e.colour) {
            // Red, green, blue scans of a yellow pixel.
            const size_t first = barLine * 3 * e.samplesPerLine + yellowX;
            EXPECT_EQ(levels[first], 15);
            EXPECT_EQ(levels[first + e.samplesPerLine], 15);
            EXPECT_EQ(levels[first + 2 * e.samplesPerLine], 0);
        } else {
            // Luminance of yellow: 0.886 × 15 rounds to 13.
            EXPECT_EQ(levels[barLine * e.samplesPerLine + yellowX], 13);
        }
        for (const uint8_t v : levels) {
            ASSERT_LE(v, 15);
        }
    }
}

TEST(LevelsForMode, ScalesAnyPictureAndRounds) {
    // A uniform picture of any size gives round(v × 15 / 255) everywhere: 100 → 5.88 → 6.
    RgbPicture grey(333, 97);
    std::fill(grey.rgb.begin(), grey.rgb.end(), 100);
    for (const uint8_t v : LevelsForMode(grey, 2)) {
        ASSERT_EQ(v, 6);
    }
    // A large picture keeps its wedge: sample x of 256 lies in step x / 16.
    const std::vector<uint8_t> levels = LevelsForMode(DrawTestPicture(1024, 768), 1);
    for (int x = 0; x < 256; ++x) {
        if (x % 16 != 0 && x % 16 != 15 && (x < 112 || x > 144)) {
            ASSERT_EQ(levels[static_cast<size_t>(256 * 4 + x)], x / 16) << x;
        }
    }
    EXPECT_THROW(LevelsForMode(RgbPicture{}, 0), std::invalid_argument);
    EXPECT_THROW(LevelsForMode(grey, 6), std::invalid_argument);
}

}  // namespace
}  // namespace radio

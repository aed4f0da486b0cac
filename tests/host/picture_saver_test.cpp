#include "host/picture_saver.h"

#include <gtest/gtest.h>

namespace {

pc::ScreenImage Rows(int width, int height) {
    pc::ScreenImage image{width, height, {}, {{0, 0, 0}, {255, 255, 255}}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.pixels.push_back(static_cast<uint8_t>(y % 2));
        }
    }
    return image;
}

TEST(PictureSaverScaling, AWholeScreenBecomesFourByThree) {
    struct Case {
        int screenWidth;
        int screenHeight;
        int pictureRows;
        int scaledRows;
    };
    const Case cases[] = {
        {640, 480, 479, 479},  // square pixels stay
        {640, 200, 199, 478},  // CGA rows 2.4 times as high
        {640, 350, 349, 479}, {720, 348, 347, 538}, {1024, 768, 767, 767},
    };
    for (const Case& c : cases) {
        const pc::ScreenImage scaled =
            host::ScaledToFourByThree(Rows(3, c.pictureRows), c.screenWidth, c.screenHeight);
        EXPECT_EQ(scaled.width, 3);
        EXPECT_EQ(scaled.height, c.scaledRows) << c.screenWidth << "x" << c.screenHeight;
        EXPECT_EQ(scaled.palette.size(), 2u);
        EXPECT_EQ(scaled.pixels.size(), static_cast<std::size_t>(3 * c.scaledRows));
    }
}

TEST(PictureSaverScaling, NearestRowsKeepTheirOrder) {
    const pc::ScreenImage scaled = host::ScaledToFourByThree(Rows(1, 5), 640, 200);
    // 5 rows 2.4 times as high: 0 0 0 1 1 (1) 2 2 ...
    const std::vector<uint8_t> expected = {0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0};
    EXPECT_EQ(scaled.pixels, expected);
}

}  // namespace

// The image format of getimage and putimage, imagesize, and putimage's refusal and cut.
#include <vector>

#include "platform/graphics.h"
#include "platform/video_adapter.h"
#include "screen_test_support.h"

namespace {

using testing_support::PoweredOn;
using testing_support::Screen;

using Images = PoweredOn;

// Ten pixels wide, four planes: two bytes per plane block, the second holding pixels 8 and 9 in
// its top bits. Pixel 0 has colour 8, pixel 1 colour 4, pixel 2 colour 2, pixel 3 colour 1 and
// pixel 9 colour 15; the second row is pixel 8 in colour 5.
const std::vector<uint8_t> kTenByTwo = {
    9,    0,    1,    0,     // width - 1, height - 1
    0x80, 0x40, 0x40, 0x40,  // row 0: plane 3 (value 8), plane 2 (4)
    0x20, 0x40, 0x10, 0x40,  //        plane 1 (2), plane 0 (1)
    0x00, 0x00, 0x00, 0x80,  // row 1: plane 3, plane 2 (pixel 8)
    0x00, 0x00, 0x00, 0x80,  //        plane 1, plane 0 (pixel 8)
};

TEST_F(Images, PutImageReadsHeaderPlaneOrderAndThePartialLastByte) {
    ASSERT_EQ(enter(VGA, 2), grOk);
    pc::video().fill(0, 0, getmaxx(), getmaxy(), 6);
    putimage(20, 30, kTenByTwo.data(), COPY_PUT);
    const std::vector<int> row0 = {8, 4, 2, 1, 0, 0, 0, 0, 0, 15};
    const std::vector<int> row1 = {0, 0, 0, 0, 0, 0, 0, 0, 5, 0};
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(pc::video().pixel(20 + x, 30), row0[static_cast<std::size_t>(x)]) << x;
        EXPECT_EQ(pc::video().pixel(20 + x, 31), row1[static_cast<std::size_t>(x)]) << x;
    }
    // The unused low bits of the last byte draw nothing: the pixel after the image keeps its
    // colour.
    EXPECT_EQ(pc::video().pixel(30, 30), 6);
    EXPECT_EQ(pc::video().pixel(19, 30), 6);
    EXPECT_EQ(pc::video().pixel(20, 32), 6);
}

TEST_F(Images, PutImageDrawsARowOfColour0OverWhatWasThere) {
    for (const int planes : {4, 1}) {
        ASSERT_EQ(enter(planes == 4 ? VGA : HERCMONO, planes == 4 ? 2 : 0), grOk);
        pc::video().fill(0, 0, getmaxx(), getmaxy(), 6);
        // Eleven wide: its rows end in a short byte; the middle row is all 0.
        const auto image = testing_support::packImage(
            11, 3, planes, [](int x, int y) { return y == 1 ? 0 : 1 + x % 3; });
        putimage(40, 50, image.data(), COPY_PUT);
        for (int x = 39; x <= 51; ++x) {
            const bool inside = x >= 40 && x <= 50;
            const int above = !inside ? 6 : planes == 4 ? 1 + (x - 40) % 3 : 1;
            EXPECT_EQ(pc::video().pixel(x, 50), above) << planes << " planes, x " << x;
            EXPECT_EQ(pc::video().pixel(x, 51), inside ? 0 : 6) << planes << " planes, x " << x;
            EXPECT_EQ(pc::video().pixel(x, 52), above) << planes << " planes, x " << x;
        }
    }
}

TEST_F(Images, GetImageWritesTheSameBytes) {
    ASSERT_EQ(enter(EGA, 1), grOk);
    putimage(3, 5, kTenByTwo.data(), COPY_PUT);
    std::vector<uint8_t> image(imagesize(3, 5, 12, 6), 0xEE);
    ASSERT_EQ(image.size(), 4u * 2u * 2u + 6u);
    getimage(3, 5, 12, 6, image.data());
    EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 20), kTenByTwo);
}

TEST_F(Images, OnePlaneIsLitOrDark) {
    ASSERT_EQ(enter(HERCMONO, 0), grOk);
    const std::vector<uint8_t> image = {10, 0, 0, 0, 0xA5, 0xC0};  // 11 pixels, one row
    putimage(0, 0, image.data(), COPY_PUT);
    const std::vector<int> expected = {1, 0, 1, 0, 0, 1, 0, 1, 1, 1, 0};
    for (int x = 0; x < 11; ++x) {
        EXPECT_EQ(pc::video().pixel(x, 0), expected[static_cast<std::size_t>(x)]) << x;
    }
    std::vector<uint8_t> back(imagesize(0, 0, 10, 0));
    getimage(0, 0, 10, 0, back.data());
    EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + 6), image);
}

class ImageSizeOfEachScreen : public PoweredOn, public testing::WithParamInterface<Screen> {};

TEST_P(ImageSizeOfEachScreen, TwoRowsFitAndTheWholeScreenOverflowsPast16Bits) {
    const Screen s = GetParam();
    ASSERT_EQ(enter(s.driver, s.mode), grOk);
    const unsigned bytes = static_cast<unsigned>((s.maxX + 8) / 8);
    EXPECT_EQ(imagesize(0, 0, s.maxX, 1), static_cast<unsigned>(s.planes) * bytes * 2 + 6);
    EXPECT_EQ(graphresult(), grOk);
    const unsigned long whole =
        static_cast<unsigned long>(s.planes) * bytes * static_cast<unsigned>(s.maxY + 1) + 6;
    const unsigned size = imagesize(0, 0, s.maxX, s.maxY);
    if (whole > 0xFFFF) {
        EXPECT_EQ(size, 0xFFFFu);
        EXPECT_EQ(graphresult(), grError);
    } else {
        EXPECT_EQ(size, whole);
        EXPECT_EQ(graphresult(), grOk);
    }
}

INSTANTIATE_TEST_SUITE_P(GraphicsModeTable, ImageSizeOfEachScreen,
                         testing::ValuesIn(testing_support::screens()),
                         testing_support::screenName);

TEST_F(Images, ImageSizeAtTheSixteenBitEdge) {
    ASSERT_EQ(enter(VGA, 2), grOk);
    // 4 planes x 1 byte x 16382 rows + 6 = 65534; one row more passes 65535.
    EXPECT_EQ(imagesize(0, 0, 7, 16381), 65534u);
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(imagesize(0, 0, 7, 16382), 65535u);
    EXPECT_EQ(graphresult(), grError);
    // The corners may come in either order.
    EXPECT_EQ(imagesize(9, 1, 0, 0), imagesize(0, 0, 9, 1));
}

TEST_F(Images, PutImageRefusesAnImagePastTheRightEdgeOrAboveOrLeft) {
    ASSERT_EQ(enter(VGA, 2), grOk);
    const auto row = testing_support::packImage(479, 2, 4, [](int, int) { return 9; });
    putimage(161, 0, row.data(), COPY_PUT);  // last column 639: fits
    EXPECT_EQ(pc::video().pixel(639, 0), 9);
    const uint64_t changes = pc::video().changes();
    putimage(162, 10, row.data(), COPY_PUT);  // last column 640
    putimage(-1, 20, row.data(), COPY_PUT);
    putimage(0, -1, row.data(), COPY_PUT);
    for (int x = 0; x < 640; ++x) {
        EXPECT_EQ(pc::video().pixel(x, 10), 0);
        EXPECT_EQ(pc::video().pixel(x, 20), 0);
    }
    EXPECT_EQ(pc::video().changes(), changes);
}

TEST_F(Images, PutImageCutsTheHeightAtTheBottom) {
    ASSERT_EQ(enter(CGA, 4), grOk);
    const auto image = testing_support::packImage(16, 3, 1, [](int, int y) { return y != 1; });
    putimage(0, 198, image.data(), COPY_PUT);
    EXPECT_EQ(pc::video().pixel(0, 198), 1);
    EXPECT_EQ(pc::video().pixel(0, 199), 0);
    putimage(0, 199, image.data(), COPY_PUT);
    EXPECT_EQ(pc::video().pixel(15, 199), 1);
}

TEST_F(Images, PutImageIsRelativeToTheViewport) {
    ASSERT_EQ(enter(EGA, 0), grOk);
    setviewport(100, 50, 300, 150, 0);
    putimage(2, 3, kTenByTwo.data(), COPY_PUT);
    EXPECT_EQ(pc::video().pixel(102, 53), 8);
    EXPECT_EQ(pc::video().pixel(111, 53), 15);
}

}  // namespace

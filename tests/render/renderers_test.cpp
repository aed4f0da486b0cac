// The line renderers on the virtual screen: dither thresholds and levels, the colour numbers and
// plane rows of each renderer, the image row's byte layout, the blank row below, and the colour
// modes' three source buffers.
#include "render/renderers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/image_row.h"
#include "render/render_rig.h"

namespace {

using testing_support::drawRow;
using testing_support::fillLine;
using testing_support::picturePixelAt;
using testing_support::setUpPicture;

constexpr uint8_t kBackground = 6;  // a colour no renderer draws over by accident

struct RendererCase {
    const char* name;
    Renderer render;
    int driver;
    int mode;
    bool colour;
    uint8_t dark;  // the colour number of level 0
    uint8_t lit;   // the colour number of level 15
};

const RendererCase kRenderers[] = {
    {"BwDither", RenderBwDither, MCGA, 5, false, 0, 1},
    {"ColourDither", RenderColourDither, HERCMONO, 0, true, 0, 1},
    {"BwDitherEga", RenderBwDitherEga, EGA, 1, false, 8, 15},
    {"ColourPlanes", RenderColourPlanes, VGA, 2, true, 0, 7},
    {"BwGrey16", RenderBwGrey16, EGA, 1, false, 0, 15},
    {"ColourGrey16", RenderColourGrey16, VGA, 2, true, 0, 15},
};

void PrintTo(const RendererCase& c, std::ostream* os) {
    *os << c.name;
}

std::string caseName(const testing::TestParamInfo<RendererCase>& info) {
    return info.param.name;
}

void fillAllLines(uint8_t value) {
    for (uint16_t i = 0; i < kLineBufferCount; ++i) {
        fillLine(i, value);
    }
}

void fillScreen(uint8_t colour) {
    pc::video().fill(0, 0, getmaxx(), getmaxy(), colour);
}

class EveryRenderer : public testing::TestWithParam<RendererCase> {};

// A uniform line draws the full row at x = 1 .. W, leaves x = 0 and x = W + 1 alone, and blanks
// the same columns of the row below; on the last screen row nothing below is touched.
TEST_P(EveryRenderer, DrawsItsRowAndBlanksTheRowBelow) {
    const RendererCase c = GetParam();
    constexpr uint16_t kColumns = 300;
    setUpPicture({c.driver, c.mode, kColumns, 200}, c.colour);
    fillAllLines(15);
    fillScreen(kBackground);
    drawRow(c.render, 10);
    for (int x = 1; x <= kColumns; ++x) {
        ASSERT_EQ(pc::video().pixel(x, 10), c.lit) << x;
        ASSERT_EQ(pc::video().pixel(x, 11), 0) << x;
        ASSERT_EQ(pc::video().pixel(x, 9), kBackground) << x;
    }
    for (const int y : {10, 11}) {
        EXPECT_EQ(pc::video().pixel(0, y), kBackground);
        EXPECT_EQ(pc::video().pixel(kColumns + 1, y), kBackground);
    }

    const auto last = static_cast<uint16_t>(getmaxy());
    drawRow(c.render, last);
    for (int x = 1; x <= kColumns; ++x) {
        ASSERT_EQ(pc::video().pixel(x, last), c.lit) << x;
        ASSERT_EQ(pc::video().pixel(x, last - 1), kBackground) << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Renderers, EveryRenderer, testing::ValuesIn(kRenderers), caseName);

class DitherRenderer : public testing::TestWithParam<RendererCase> {};

// With every scan at level v, each pixel is lit exactly when v exceeds its threshold; a sample
// equal to the threshold stays dark (level 3 at column 2 of row 0).
TEST_P(DitherRenderer, ThresholdsOfRowsZeroAndOne) {
    const RendererCase c = GetParam();
    const uint8_t thresholds[2][4] = {{0, 12, 3, 14}, {8, 4, 11, 7}};
    setUpPicture({c.driver, c.mode, 16, 16}, c.colour);
    for (uint8_t v = 0; v <= 15; ++v) {
        fillAllLines(v);
        drawRow(c.render, 0);
        drawRow(c.render, 1);
        for (int r = 0; r < 2; ++r) {
            for (int i = 0; i < 16; ++i) {
                const uint8_t t = thresholds[r][i % 4];
                EXPECT_EQ(picturePixelAt(i, r), v > t ? c.lit : c.dark)
                    << "level " << int{v} << " column " << i << " row " << r;
            }
        }
    }
}

// Any 4 x 4 block of screen pixels meets every matrix entry once (14 twice, 15 never): level v
// lights v of its 16 pixels, and 15 lights all of them.
TEST_P(DitherRenderer, UniformLevelLightsThatManyPixelsOfEveryBlock) {
    const RendererCase c = GetParam();
    constexpr int kColumns = 37;
    constexpr int kRows = 9;
    setUpPicture({c.driver, c.mode, kColumns, kRows}, c.colour);
    for (uint8_t v = 0; v <= 15; ++v) {
        fillAllLines(v);
        for (uint16_t r = 0; r < kRows; ++r) {
            drawRow(c.render, r);
        }
        const int expected = v == 15 ? 16 : v;
        for (int top = 0; top + 4 <= kRows; ++top) {
            for (int left = 0; left + 4 <= kColumns; ++left) {
                int lit = 0;
                for (int r = top; r < top + 4; ++r) {
                    for (int i = left; i < left + 4; ++i) {
                        lit += picturePixelAt(i, r) == c.lit ? 1 : 0;
                    }
                }
                ASSERT_EQ(lit, expected) << "level " << int{v} << " at " << left << "," << top;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Renderers, DitherRenderer, testing::ValuesIn(kRenderers, kRenderers + 4),
                         caseName);

// Plane row k of scan line 0 (k = 0 .. 3 on the 16-colour screens).
std::vector<uint8_t> planeRowBytes(int k) {
    const uint8_t* begin = ImageRow + kImageRowData + k * bytesPerPlaneRow;
    return {begin, begin + bytesPerPlaneRow};
}

// The columns of one four-plane row as the graphics library lays them out: byte j of plane row k
// holds bit 3 - k of columns 8j .. 8j + 7, the first in bit 7; unused low bits of the last byte 0.
std::vector<uint8_t> expectedPlaneRow(const std::vector<uint8_t>& colours, int k) {
    std::vector<uint8_t> bytes((colours.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        if ((colours[i] >> (3 - k) & 1) != 0) {
            bytes[i / 8] = static_cast<uint8_t>(bytes[i / 8] | 0x80 >> (i % 8));
        }
    }
    return bytes;
}

class ImageRowWidth : public testing::TestWithParam<int> {};

// Every column lands in its bit through the x-map, a partial last byte keeps its columns in the
// top bits, and a width that is a multiple of 8 stores no extra byte (which would run into the
// next plane row or scan line 1).
TEST_P(ImageRowWidth, EveryColumnIsPackedAndDrawn) {
    const int width = GetParam();
    setUpPicture({VGA, 2, static_cast<uint16_t>(width), 20}, false);
    for (int i = 0; i < kMapEntries; ++i) {
        xMap[i] = static_cast<uint16_t>(256 - i % 257);
    }
    uint8_t* line = LineBuffer(7);
    for (int x = 0; x < kLineBufferSize; ++x) {
        line[x] = static_cast<uint8_t>(x % 15 + 1);
    }
    fillScreen(kBackground);
    drawRow(RenderBwGrey16, 7);

    std::vector<uint8_t> colours;
    for (int i = 0; i < width; ++i) {
        colours.push_back(line[xMap[i]]);
        ASSERT_EQ(picturePixelAt(i, 7), colours.back()) << i;
        ASSERT_EQ(picturePixelAt(i, 8), 0) << i;
    }
    EXPECT_EQ(pc::video().pixel(width + 1, 7), kBackground);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(planeRowBytes(k), expectedPlaneRow(colours, k)) << "plane row " << k;
    }
    const uint8_t* scanLine1 = ImageRow + kImageRowData + 4 * bytesPerPlaneRow;
    EXPECT_EQ(std::vector<uint8_t>(scanLine1, scanLine1 + 4 * bytesPerPlaneRow),
              std::vector<uint8_t>(4u * bytesPerPlaneRow, 0));
}

INSTANTIATE_TEST_SUITE_P(Renderers, ImageRowWidth, testing::Values(1, 7, 8, 9, 448, 450, 479));

// W = 450: 56 full bytes, and a 57th with columns 448 and 449 in bits 7 and 6.
TEST(ImageRowLayout, FourHundredFiftyColumnsEndInTwoBitsOfByte57) {
    setUpPicture({EGA, 1, 450, 349}, false);
    ASSERT_EQ(bytesPerPlaneRow, 57);
    fillLine(3, 0);
    LineBuffer(3)[448 % 257] = 15;
    LineBuffer(3)[449 % 257] = 9;
    drawRow(RenderBwGrey16, 3);
    const uint8_t expected[4] = {0xC0, 0x80, 0x80, 0xC0};  // bits 8, 4, 2, 1 of 15 and 9
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(planeRowBytes(k)[56], expected[k]) << "plane row " << k;
    }
    EXPECT_EQ(picturePixelAt(448, 3), 15);
    EXPECT_EQ(picturePixelAt(449, 3), 9);
}

TEST(RenderBwDitherEga, OnlyColours8And15WithPlaneRow0AllOnes) {
    setUpPicture({EGA, 1, 450, 349}, false);
    uint8_t* line = LineBuffer(4);
    for (int x = 0; x < kLineBufferSize; ++x) {
        line[x] = static_cast<uint8_t>(x % 16);
    }
    drawRow(RenderBwDitherEga, 4);
    int lit = 0;
    for (int i = 0; i < 450; ++i) {
        const uint8_t colour = picturePixelAt(i, 4);
        ASSERT_TRUE(colour == 8 || colour == 15) << i << ": " << int{colour};
        lit += colour == 15 ? 1 : 0;
    }
    EXPECT_GT(lit, 0);
    EXPECT_LT(lit, 450);
    EXPECT_EQ(planeRowBytes(0), std::vector<uint8_t>(57, 0xFF));
    EXPECT_EQ(planeRowBytes(2), planeRowBytes(1));
    EXPECT_EQ(planeRowBytes(3), planeRowBytes(1));
}

struct ScanCase {
    uint8_t first;
    uint8_t second;
    uint8_t third;
    std::vector<uint8_t> colours;  // the colour numbers that must appear, and no others
};

// One threshold for all three scans: the first drives bit 0, the second bit 1, the third bit 2,
// and bit 3 (plane row 0) is never set.
TEST(RenderColourPlanes, ScansDriveBits0To2AndPlaneRow0StaysZero) {
    const ScanCase cases[] =
        {
            {0, 0, 0, {0}},     {15, 0, 0, {1}},  {0, 15, 0, {2}},  {15, 15, 0, {3}},
            {0, 0, 15, {4}},    {15, 0, 15, {5}}, {0, 15, 15, {6}}, {15, 15, 15, {7}},
            {15, 9, 0, {1, 3}},  // one dither pattern: the second scan's bit is added where 9 > t
        };
    setUpPicture({VGA, 2, 479, 479}, true);
    for (const ScanCase& c : cases) {
        fillLine(30, c.first);
        fillLine(31, c.second);
        fillLine(32, c.third);
        drawRow(RenderColourPlanes, 10);  // y-map entry 30
        bool seen[16] = {};
        for (int i = 0; i < 479; ++i) {
            seen[picturePixelAt(i, 10)] = true;
        }
        for (int colour = 0; colour < 16; ++colour) {
            const bool wanted =
                std::find(c.colours.begin(), c.colours.end(), colour) != c.colours.end();
            EXPECT_EQ(seen[colour], wanted) << int{c.first} << " " << int{c.second} << " "
                                            << int{c.third} << ": colour " << colour;
        }
        EXPECT_EQ(planeRowBytes(0), std::vector<uint8_t>(60, 0));
    }
}

struct MeanCase {
    uint8_t first;
    uint8_t second;
    uint8_t third;
    uint8_t mean;  // the sum divided by 3, fraction dropped
};

const MeanCase kMeans[] = {
    {9, 10, 11, 10}, {15, 15, 14, 14}, {1, 1, 0, 0},     {2, 2, 1, 1},
    {0, 0, 15, 5},   {15, 0, 0, 5},    {15, 15, 15, 15}, {0, 0, 0, 0},
};

TEST(RenderColourGrey16, DrawsTheMeanOfTheThreeScans) {
    setUpPicture({EGA, 1, 450, 349}, true);
    for (const MeanCase& c : kMeans) {
        fillLine(60, c.first);
        fillLine(61, c.second);
        fillLine(62, c.third);
        drawRow(RenderColourGrey16, 20);  // y-map entry 60
        for (int i = 0; i < 450; ++i) {
            ASSERT_EQ(picturePixelAt(i, 20), c.mean)
                << int{c.first} << " " << int{c.second} << " " << int{c.third} << " at " << i;
        }
    }
}

// The mean dithers exactly as a black-and-white line of that level.
TEST(RenderColourDither, DithersTheMeanOfTheThreeScans) {
    setUpPicture({CGA, 4, 478, 199}, true);
    for (const MeanCase& c : kMeans) {
        fillLine(3, c.mean);
        fillLine(30, c.first);
        fillLine(31, c.second);
        fillLine(32, c.third);
        yMap[10] = 3;
        drawRow(RenderBwDither, 10);
        std::vector<uint8_t> expected;
        for (int i = 0; i < 478; ++i) {
            expected.push_back(picturePixelAt(i, 10));
        }
        yMap[10] = 30;
        drawRow(RenderColourDither, 10);
        for (int i = 0; i < 478; ++i) {
            ASSERT_EQ(picturePixelAt(i, 10), expected[static_cast<std::size_t>(i)])
                << int{c.first} << " " << int{c.second} << " " << int{c.third} << " at " << i;
        }
    }
}

TEST(RenderBwGrey16, TheSampleIsTheColourNumber) {
    setUpPicture({VGA, 2, 479, 479}, false);
    for (uint8_t s = 0; s <= 15; ++s) {
        fillLine(40, s);
        drawRow(RenderBwGrey16, 40);
        for (int k = 0; k < 4; ++k) {
            const uint8_t bit = (s >> (3 - k)) & 1;
            // 479 columns: 59 full bytes and 7 columns in the top bits of the 60th.
            std::vector<uint8_t> expected(60, bit != 0 ? 0xFF : 0);
            expected[59] = bit != 0 ? 0xFE : 0;
            EXPECT_EQ(planeRowBytes(k), expected) << "sample " << int{s} << " plane row " << k;
        }
        EXPECT_EQ(picturePixelAt(0, 40), s);
        EXPECT_EQ(picturePixelAt(478, 40), s);
    }
}

// The highest y-map entry of a colour mode reads the last three buffers of the line store.
TEST(ColourRenderers, YMapEntry768ReadsBuffers768To770) {
    struct Case {
        Renderer render;
        uint8_t first;
        uint8_t second;
        uint8_t third;
        uint8_t colour;
    };
    const Case cases[] = {
        {RenderColourPlanes, 15, 0, 15, 5},
        {RenderColourGrey16, 3, 6, 12, 7},
    };
    for (const Case& c : cases) {
        setUpPicture({VGA, 2, 479, 479}, true);
        yMap[5] = 768;
        fillLine(767, 15);
        fillLine(768, c.first);
        fillLine(769, c.second);
        fillLine(770, c.third);
        drawRow(c.render, 5);
        for (int i = 0; i < 479; ++i) {
            ASSERT_EQ(picturePixelAt(i, 5), c.colour) << i;
        }
    }
}

}  // namespace

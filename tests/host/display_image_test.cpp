// What the display shows: the text screen drawn with the 8 x 16 font, graphics screens as they
// are, and every screen stretched to 4:3.
#include "host/display_image.h"

#include <gtest/gtest.h>

#include "platform/fonts.h"
#include "platform/machine.h"

namespace host {
namespace {

class ScreenShown : public testing::Test {
protected:
    // The adapter that pc::video() returns is shared between tests, so power-on before and after a
    // test keeps cells, cursor and mode from leaking into the next one.
    void SetUp() override { pc::powerOn(pc::MachineSetup{}); }
    void TearDown() override { pc::powerOn(pc::MachineSetup{}); }
};

TEST_F(ScreenShown, TextCellsAreGlyphsInTheirAttributeColours) {
    pc::VideoAdapter& adapter = pc::video();
    // The low four bits of the attribute are the foreground and bits 4 to 6 the background: 0x1E
    // gives 14 on 1. In 0xCA bit 7 is the blink flag, which leaves 10 on 4.
    adapter.setCell(3, 2, {0x84, 0x1E});   // a-umlaut, yellow on blue
    adapter.setCell(79, 24, {'Q', 0xCA});  // light green on red, blinking (not shown)
    adapter.setCursor({10, 5});
    const pc::ScreenImage image = ShownScreen();
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 400);
    ASSERT_EQ(image.palette.size(), 16u);
    EXPECT_EQ(image.palette[14], adapter.colourRgb(14));

    const auto at = [&](int x, int y) {
        return image.pixels[static_cast<std::size_t>(y * image.width + x)];
    };
    // The top bit of a font byte is the leftmost pixel, hence 0x80 >> x. A failed ASSERT leaves
    // only this lambda, so the cells after it are still checked.
    const auto expectCell = [&](int column, int row, uint8_t character, uint8_t fg, uint8_t bg) {
        for (int line = 0; line < 16; ++line) {
            for (int x = 0; x < 8; ++x) {
                const bool lit =
                    (pc::kFont8x16[character][static_cast<std::size_t>(line)] & (0x80 >> x)) != 0;
                ASSERT_EQ(at(column * 8 + x, row * 16 + line), lit ? fg : bg)
                    << "cell " << column << "," << row << " line " << line << " x " << x;
            }
        }
    };
    expectCell(3, 2, 0x84, 14, 1);
    expectCell(79, 24, 'Q', 10, 4);
    // A cell nobody wrote to is a space in colour 7 on 0 after power-on.
    expectCell(0, 0, ' ', 7, 0);
    // The cursor: its cell's two bottom lines in the cell's colour.
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(at(80 + x, 5 * 16 + 13), 0);
        EXPECT_EQ(at(80 + x, 5 * 16 + 14), 7);
        EXPECT_EQ(at(80 + x, 5 * 16 + 15), 7);
    }
}

TEST_F(ScreenShown, AGraphicsScreenIsShownAsItStands) {
    pc::VideoAdapter& adapter = pc::video();
    adapter.setGraphicsMode(640, 350, 16, pc::ColourOutput::EgaBits);
    // One pixel only, so the neighbour at x 6 staying 0 shows that nothing was widened.
    adapter.fill(5, 7, 5, 7, 12);
    const pc::ScreenImage image = ShownScreen();
    ASSERT_EQ(image.width, 640);
    // The image keeps its 350 lines; stretching to 4:3 is left to ShownSizeOf.
    ASSERT_EQ(image.height, 350);
    EXPECT_EQ(image.pixels[7 * 640 + 5], 12);
    EXPECT_EQ(image.pixels[7 * 640 + 6], 0);
    EXPECT_EQ(image.palette[12], adapter.colourRgb(12));
}

TEST(ShownSizeOf, EveryScreenIsShownAtFourToThree) {
    struct Case {
        int width, height;
        ShownSize shown;
    };
    // In these cases the width stays and the height becomes three quarters of it, as 720 x 348
    // gives 540. An empty screen stays 0 x 0.
    const Case cases[] = {
        {640, 200, {640, 480}}, {640, 350, {640, 480}}, {640, 400, {640, 480}},
        {640, 480, {640, 480}}, {720, 348, {720, 540}}, {1024, 768, {1024, 768}},
        {0, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShownSizeOf(c.width, c.height), c.shown) << c.width << "x" << c.height;
    }
}

}  // namespace
}  // namespace host

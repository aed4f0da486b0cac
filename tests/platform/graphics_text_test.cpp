// Text placement with justification, the drawing colour, viewports and clearing.
#include <climits>

#include "platform/graphics.h"
#include "platform/video_adapter.h"
#include "screen_test_support.h"

namespace {

using testing_support::PoweredOn;

// Corners are inclusive. The defaults are inside out, so the first pixel found replaces all four,
// and a box that is still equal to Box{} means no pixel was found.
struct Box {
    int left = INT_MAX;
    int top = INT_MAX;
    int right = INT_MIN;
    int bottom = INT_MIN;
    bool operator==(const Box&) const = default;
};

// Lets a failed EXPECT_EQ print the corners as numbers.
std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "(" << b.left << "," << b.top << ")-(" << b.right << "," << b.bottom << ")";
}

// Scans the whole screen in screen coordinates, whatever the viewport. A stray pixel anywhere
// widens the box, so comparing it also shows that nothing was drawn elsewhere.
Box litBox(int colour) {
    Box box;
    const pc::VideoMode mode = pc::video().mode();
    for (int y = 0; y < mode.height; ++y) {
        for (int x = 0; x < mode.width; ++x) {
            if (pc::video().pixel(x, y) == colour) {
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                       std::max(box.bottom, y)};
            }
        }
    }
    return box;
}

// Full blocks light their whole 8 x 8 box, so the lit box is the text's box.
constexpr const char* kTwoBlocks = "\xDB\xDB";
constexpr const char* kThreeBlocks = "\xDB\xDB\xDB";

using GraphicsText = PoweredOn;

TEST_F(GraphicsText, JustificationPlacesTheTextBox) {
    struct Case {
        int horizontal;
        int vertical;
        const char* text;
        Box box;
    };
    // At (100, 50). Centred: left = x - width / 2, top = y - height / 2.
    const Case cases[] = {
        {CENTER_TEXT, CENTER_TEXT, kTwoBlocks, {92, 46, 107, 53}},
        {CENTER_TEXT, CENTER_TEXT, kThreeBlocks, {88, 46, 111, 53}},
        {LEFT_TEXT, TOP_TEXT, kTwoBlocks, {100, 50, 115, 57}},
        {RIGHT_TEXT, BOTTOM_TEXT, kTwoBlocks, {84, 42, 99, 49}},
        {LEFT_TEXT, CENTER_TEXT, kTwoBlocks, {100, 46, 115, 53}},
        {CENTER_TEXT, TOP_TEXT, kTwoBlocks, {92, 50, 107, 57}},
    };
    ASSERT_EQ(enter(VGA, 2), grOk);
    // Two blocks are 16 pixels wide: centred they start at 100 - 8 = 92 and end at 107. Right and
    // bottom text ends just before the point: 100 - 16 = 84 to 99, and 50 - 8 = 42 to 49.
    for (const Case& c : cases) {
        // The box of the previous case would otherwise be counted in this one.
        cleardevice();
        settextjustify(c.horizontal, c.vertical);
        outtextxy(100, 50, c.text);
        EXPECT_EQ(litBox(15), c.box) << c.horizontal << "/" << c.vertical << " " << c.text;
    }
}

TEST_F(GraphicsText, TextIsRelativeToTheViewportAndDrawsOnlyItsGlyphs) {
    ASSERT_EQ(enter(EGA, 1), grOk);
    pc::video().fill(0, 0, getmaxx(), getmaxy(), 3);
    settextjustify(CENTER_TEXT, CENTER_TEXT);
    setviewport(200, 100, 260, 110, 0);
    setcolor(14);
    // The viewport's corner moves the centre to (230, 105), so the 8 x 8 box covers columns 226 to
    // 233 and rows 101 to 108. The checks are bounds because the letter does not fill its box.
    outtextxy(30, 5, "I");
    const Box box = litBox(14);
    EXPECT_GE(box.left, 226);
    EXPECT_LE(box.right, 233);
    EXPECT_GE(box.top, 101);
    EXPECT_LE(box.bottom, 108);
    // The background of the glyph is left as it was.
    EXPECT_EQ(pc::video().pixel(226, 101), 3);
}

TEST_F(GraphicsText, TextPastTheScreenEdgeIsCut) {
    ASSERT_EQ(enter(CGA, 4), grOk);
    outtextxy(636, 196, kTwoBlocks);
    // Starting at -4, the 16 x 8 text keeps columns 0 to 11 and rows 0 to 3; the one above keeps
    // only the last four columns and rows.
    outtextxy(-4, -4, kTwoBlocks);
    // The two remains lie in opposite corners, so together their box is the whole screen. The
    // single pixels below show where each one ends.
    EXPECT_EQ(litBox(1), (Box{0, 0, 639, 199}));
    EXPECT_EQ(pc::video().pixel(636, 196), 1);
    EXPECT_EQ(pc::video().pixel(635, 196), 0);
    EXPECT_EQ(pc::video().pixel(11, 3), 1);
    EXPECT_EQ(pc::video().pixel(12, 3), 0);
}

TEST_F(GraphicsText, ColourIsTakenMod16OrAsLit) {
    ASSERT_EQ(enter(VGA, 2), grOk);
    struct Case {
        int colour;
        int drawn;
    };
    // 18 leaves 2, and -1 must give 15, the value of its low four bits, where the % operator would
    // leave -1.
    for (const Case c : {Case{18, 2}, Case{-1, 15}, Case{16, 0}, Case{7, 7}}) {
        cleardevice();
        setcolor(c.colour);
        outtextxy(0, 0, kTwoBlocks);
        EXPECT_EQ(pc::video().pixel(0, 0), c.drawn) << c.colour;
    }
    // This screen has two colours, so any colour but 0 is lit: 5 draws as 1.
    ASSERT_EQ(enter(ATT400, 5), grOk);
    for (const Case c : {Case{5, 1}, Case{0, 0}, Case{1, 1}}) {
        cleardevice();
        setcolor(c.colour);
        pc::video().fill(0, 0, 7, 7, 0);
        outtextxy(0, 0, kTwoBlocks);
        EXPECT_EQ(pc::video().pixel(0, 0), c.drawn) << c.colour;
    }
}

TEST_F(GraphicsText, ClearViewportClearsOnlyTheViewportAndClearDeviceAll) {
    ASSERT_EQ(enter(VGA, 2), grOk);
    pc::video().fill(0, 0, 639, 479, 9);
    setviewport(10, 20, 30, 40, 0);
    clearviewport();
    // Both corners belong to the viewport, so column 30 and row 40 are cleared and the pixels just
    // beyond keep colour 9.
    EXPECT_EQ(litBox(0), (Box{10, 20, 30, 40}));
    EXPECT_EQ(pc::video().pixel(31, 40), 9);
    EXPECT_EQ(pc::video().pixel(30, 41), 9);
    cleardevice();
    // The small viewport is still set, yet no pixel of colour 9 is left anywhere.
    EXPECT_EQ(litBox(9), Box{});
}

TEST_F(GraphicsText, BadViewportOrJustificationIsAnErrorAndKeepsTheOld) {
    ASSERT_EQ(enter(EGA, 0), grOk);
    setviewport(10, 10, 20, 20, 0);
    // The last column is 639, so a right edge of 640 is one too many.
    setviewport(0, 0, 640, 199, 0);
    EXPECT_EQ(graphresult(), grError);
    settextjustify(3, 0);
    EXPECT_EQ(graphresult(), grError);
    outtextxy(0, 0, kTwoBlocks);  // still left/top in the viewport at (10, 10)
    // The text reaches column 10 + 15 = 25, past the viewport's right edge at 20: with the last
    // argument of setviewport 0, drawing is not cut there.
    EXPECT_EQ(litBox(15), (Box{10, 10, 25, 17}));
}

}  // namespace

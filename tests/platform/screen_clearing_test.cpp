// Clearing the graphics screen, whichever way it was drawn on: the adapter writes only where
// something was drawn, so every writer must be seen and every clearing must reach all of it.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/video_adapter.h"
#include "screen_test_support.h"

namespace {

using testing_support::PoweredOn;

int PixelsNotZero() {
    const pc::VideoMode mode = pc::video().mode();
    int count = 0;
    for (int y = 0; y < mode.height; ++y) {
        for (int x = 0; x < mode.width; ++x) {
            count += pc::video().pixel(x, y) != 0 ? 1 : 0;
        }
    }
    return count;
}

struct Writer {
    const char* name;
    std::function<void(int x, int y)> draw;  // something not colour 0 at (x, y) and right of it
};

const std::vector<Writer>& Writers() {
    static const std::vector<Writer> writers = {
        {"putimage",
         [](int x, int y) {
             const auto image = testing_support::packImage(10, 2, 4, [](int, int) { return 5; });
             putimage(x, y, image.data(), COPY_PUT);
         }},
        {"outtextxy", [](int x, int y) { outtextxy(x, y, "\xDB"); }},
        {"fill", [](int x, int y) { pc::video().fill(x, y, x + 3, y + 3, 7); }},
    };
    return writers;
}

struct Clearing {
    const char* name;
    std::function<void()> clear;  // leaves the screen all colour 0
};

using ScreenClearing = PoweredOn;

TEST_F(ScreenClearing, EveryClearingReachesWhatEveryWriterDrew) {
    const std::vector<Clearing> clearings = {
        {"cleardevice", [] { cleardevice(); }},
        {"clearviewport of the screen",
         [] {
             setviewport(0, 0, 639, 479, 0);
             clearviewport();
         }},
        {"setgraphmode", [] { setgraphmode(2); }},
        {"restorecrtmode, setgraphmode",
         [] {
             restorecrtmode();
             setgraphmode(2);
         }},
        {"initgraph again",
         [] {
             int driver = VGA;
             int mode = 2;
             initgraph(&driver, &mode, "");
         }},
    };
    for (const Writer& w : Writers()) {
        for (const Clearing& c : clearings) {
            ASSERT_EQ(enter(VGA, 2), grOk);
            for (const auto& [x, y] : {std::pair{0, 0}, {629, 470}, {300, 200}}) {
                w.draw(x, y);
            }
            ASSERT_GT(PixelsNotZero(), 0) << w.name;
            c.clear();
            EXPECT_EQ(PixelsNotZero(), 0) << w.name << ", then " << c.name;
        }
    }
}

TEST_F(ScreenClearing, AViewportClearKeepsWhatLiesOutsideIt) {
    ASSERT_EQ(enter(VGA, 2), grOk);
    pc::video().fill(10, 10, 19, 19, 3);
    pc::video().fill(300, 200, 309, 209, 4);
    // Over half of the first square only.
    setviewport(0, 0, 14, 100, 0);
    clearviewport();
    EXPECT_EQ(pc::video().pixel(14, 19), 0);
    EXPECT_EQ(pc::video().pixel(15, 10), 3);
    EXPECT_EQ(pc::video().pixel(309, 209), 4);
    EXPECT_EQ(PixelsNotZero(), 5 * 10 + 10 * 10);
    // Over the second square and beyond it, not over the rest of the first.
    setviewport(100, 100, 639, 479, 0);
    clearviewport();
    EXPECT_EQ(PixelsNotZero(), 5 * 10);
    setviewport(0, 0, 639, 479, 0);
    outtextxy(600, 400, "\xDB");
    setgraphmode(2);
    EXPECT_EQ(PixelsNotZero(), 0);
}

TEST_F(ScreenClearing, ALargerScreenLeavesNothingBehindInASmallerOrTheNextLargeOne) {
    // The IBM 8514 screen's last rows lie past the whole of the VGA screen's memory.
    ASSERT_EQ(enter(IBM8514, 1), grOk);
    pc::video().fill(1000, 760, 1023, 767, 9);
    ASSERT_EQ(enter(VGA, 2), grOk);
    EXPECT_EQ(PixelsNotZero(), 0);
    pc::video().fill(630, 470, 639, 479, 2);
    ASSERT_EQ(enter(IBM8514, 1), grOk);
    EXPECT_EQ(PixelsNotZero(), 0);
    ASSERT_EQ(enter(CGA, 4), grOk);
    EXPECT_EQ(PixelsNotZero(), 0);
}

TEST_F(ScreenClearing, TheLastGraphicsScreenStaysWhatItWasThroughTheTextScreen) {
    ASSERT_EQ(enter(VGA, 2), grOk);
    pc::video().fill(5, 6, 7, 8, 11);
    restorecrtmode();
    const auto saved = pc::video().lastGraphicsScreen();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->pixels[6 * 640 + 5], 11);
    EXPECT_EQ(std::count(saved->pixels.begin(), saved->pixels.end(), 11), 9);
    setgraphmode(2);
    EXPECT_EQ(PixelsNotZero(), 0);
}

// getimage of rectangles in and across the screen's edges: pixels off the screen read as 0.
struct GetCase {
    int driver;
    int mode;
    int left;
    int top;
    int right;
    int bottom;
};

TEST_F(ScreenClearing, GetImageReadsTheScreenAndZeroOffIt) {
    const GetCase cases[] = {
        {VGA, 2, 3, 5, 12, 6},         // ten wide: a short last byte
        {VGA, 2, 8, 0, 23, 3},         // sixteen wide: none
        {VGA, 2, -3, -2, 9, 1},        // past the left and top edges
        {VGA, 2, 630, 475, 645, 482},  // past the right and bottom edges
        {VGA, 2, 12, 6, 3, 5},         // corners in the other order
        {HERCMONO, 0, 700, 340, 725, 347},
        {CGA, 4, -5, 0, 20, 2},
    };
    for (const GetCase& c : cases) {
        ASSERT_EQ(enter(c.driver, c.mode), grOk);
        const pc::VideoMode screen = pc::video().mode();
        // Blocks of every colour number; two-colour screens show any but 0 as lit.
        for (int y = 0; y < screen.height; y += 4) {
            for (int x = 0; x < screen.width; x += 4) {
                pc::video().fill(x, y, x + 3, y + 3,
                                 static_cast<uint8_t>((x / 4 * 3 + y / 4 * 5) % 16));
            }
        }
        const int planes = c.driver == VGA ? 4 : 1;
        const int x0 = std::min(c.left, c.right);
        const int y0 = std::min(c.top, c.bottom);
        const int width = std::abs(c.right - c.left) + 1;
        const int height = std::abs(c.bottom - c.top) + 1;
        const auto expected = testing_support::packImage(
            width, height, planes, [&](int x, int y) { return pc::video().pixel(x0 + x, y0 + y); });
        std::vector<uint8_t> image(expected.size() + 2, 0xEE);
        getimage(c.left, c.top, c.right, c.bottom, image.data());
        EXPECT_EQ(
            std::vector<uint8_t>(image.begin(), image.begin() + static_cast<long>(expected.size())),
            expected)
            << "driver " << c.driver << " (" << c.left << "," << c.top << ")-(" << c.right << ","
            << c.bottom << ")";
        EXPECT_EQ(image[expected.size()], 0xEE) << "nothing written past the image";
    }
}

}  // namespace

// Snapshots: every screen of the graphics-mode table, drawn with an image and text, read back
// from the PNG with libpng.
#include "host/snapshot.h"

#include <vector>

#include "platform/graphics.h"
#include "platform/screen_test_support.h"
#include "platform/video_adapter.h"
#include "platform/video_bios.h"
#include "support/png_file.h"

namespace {

using testing_support::PngImage;
using testing_support::PoweredOn;
using testing_support::ReadPng;
using testing_support::Screen;

// Colour numbers of the test image: all sixteen on four-plane screens, a checker on two-colour.
int patternColour(int x, int y, int planes) {
    // Each row is shifted by 3 against the one above, row 0 starting at colour 0 and row 1 at 3,
    // so mixed-up rows show as well as mixed-up columns.
    return planes == 4 ? (x + 3 * y) % 16 : (x + y) % 2;
}

// Starting at column 1 and 37 pixels wide, the image is aligned to bytes on neither side: its bits
// have to be shifted, and its last byte is only partly used.
constexpr int kImageX = 1;
constexpr int kImageY = 10;
constexpr int kImageWidth = 37;
constexpr int kImageHeight = 5;

class SnapshotOfEachScreen : public PoweredOn, public testing::WithParamInterface<Screen> {};

// Draws an image, a text and, with four planes, a changed colour 2, then leaves graphics mode
// before taking the snapshot. The file must show the screen as it was before leaving.
TEST_P(SnapshotOfEachScreen, HoldsThePixelsAndTheLightOfEachColourNumber) {
    const Screen s = GetParam();
    ASSERT_EQ(enter(s.driver, s.mode), grOk);
    const auto image =
        testing_support::packImage(kImageWidth, kImageHeight, s.planes,
                                   [&](int x, int y) { return patternColour(x, y, s.planes); });
    putimage(kImageX, kImageY, image.data(), COPY_PUT);
    settextjustify(CENTER_TEXT, CENTER_TEXT);
    outtextxy(getmaxx() / 2, getmaxy() / 2, "\xDB SSTV");
    pc::Rgb colour2 = {0, 170, 0};
    if (s.driver == EGA) {
        // 36 is 32 + 4, the weak and the strong red together, which add up to full red.
        setpalette(2, 36);  // r + R
        colour2 = {255, 0, 0};
    } else if (s.planes == 4) {
        setpalette(2, 40);
        // Colour 2 now points to colour register 40, whose parts have six bits. Scaled from 63 to
        // 255, 10, 20 and 30 become 40, 81 and 121.
        setrgbpalette(40, 10, 20, 30);
        colour2 = {40, 81, 121};
    }
    // Leave graphics mode and change the text palette: the snapshot keeps the screen as it was.
    restorecrtmode();
    Registers r;
    // Video BIOS function 10h, subfunction 0: sets palette register 2 to 63. If the snapshot read
    // the palette now in force, its colour 2 would differ from the one set above.
    r.ax = 0x1000;
    r.bx = 63 << 8 | 2;
    intr(0x10, r);

    const auto file = directory_ / "snap.png";
    ASSERT_EQ(host::WriteSnapshot(file), host::SnapshotStatus::Written);
    const PngImage png = ReadPng(file);
    ASSERT_EQ(png.width, static_cast<png_uint_32>(s.maxX + 1));
    ASSERT_EQ(png.height, static_cast<png_uint_32>(s.maxY + 1));
    EXPECT_EQ(png.bitDepth, 8);
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);

    const auto at = [&](int x, int y) {
        return png.pixels[static_cast<std::size_t>(y) * png.width + static_cast<std::size_t>(x)];
    };
    for (int y = 0; y < kImageHeight; ++y) {
        for (int x = 0; x < kImageWidth; ++x) {
            ASSERT_EQ(at(kImageX + x, kImageY + y), patternColour(x, y, s.planes)) << x << "," << y;
        }
    }
    // The first column right of the image is still background, so the unused bits of each row's
    // last byte were not drawn.
    EXPECT_EQ(at(kImageX + kImageWidth, kImageY), 0);
    // The full block of the text: 48 pixels wide, centred, so it starts 24 left of the middle.
    const int maxColour = s.planes == 4 ? 15 : 1;
    // On a 640 x 480 screen this is 639 / 2 - 24 = 295, and the top is 479 / 2 - 4 = 235. The
    // block fills 8 x 8 pixels, so its two opposite corners are checked and the column before it.
    const int left = getmaxx() / 2 - 24;
    const int top = getmaxy() / 2 - 4;
    EXPECT_EQ(at(left, top), maxColour);
    EXPECT_EQ(at(left + 7, top + 7), maxColour);
    EXPECT_EQ(at(left - 1, top), 0);

    if (s.planes == 4) {
        ASSERT_EQ(png.palette.size(), 16u);
        EXPECT_EQ(png.palette[0], (pc::Rgb{0, 0, 0}));
        EXPECT_EQ(png.palette[2], colour2);
        EXPECT_EQ(png.palette[6], (pc::Rgb{170, 85, 0}));
        EXPECT_EQ(png.palette[15], (pc::Rgb{255, 255, 255}));
    } else {
        ASSERT_EQ(png.palette.size(), 2u);
        EXPECT_EQ(png.palette[0], (pc::Rgb{0, 0, 0}));
        EXPECT_EQ(png.palette[1], (pc::Rgb{255, 255, 255}));
    }
}

INSTANTIATE_TEST_SUITE_P(GraphicsModeTable, SnapshotOfEachScreen,
                         testing::ValuesIn(testing_support::screens()),
                         testing_support::screenName);

using Snapshot = PoweredOn;

// Graphics mode is left once and entered again, so a screen kept from the leaving would be out of
// date. Only the present screen has colour 4 in its first pixel.
TEST_F(Snapshot, WhileStillInGraphicsModeTheScreenNowIsTaken) {
    ASSERT_EQ(enter(VGA, 2), grOk);
    restorecrtmode();
    setgraphmode(2);
    setcolor(4);
    outtextxy(0, 0, "\xDB");
    const auto file = directory_ / "now.png";
    ASSERT_EQ(host::WriteSnapshot(file), host::SnapshotStatus::Written);
    EXPECT_EQ(ReadPng(file).pixels[0], 4);
}

// Besides leaving no file, the result must give a warning that names the file asked for.
TEST_F(Snapshot, NoGraphicsScreenMeansNoFile) {
    const auto file = directory_ / "none.png";
    EXPECT_EQ(host::WriteSnapshot(file), host::SnapshotStatus::NoGraphicsScreen);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_NE(host::SnapshotWarning(host::SnapshotStatus::NoGraphicsScreen, file).find("none.png"),
              std::string::npos);
}

// The directory "missing" is never created, so the file cannot be opened.
TEST_F(Snapshot, AnUnwritableFileIsReported) {
    ASSERT_EQ(enter(CGA, 4), grOk);
    EXPECT_EQ(host::WriteSnapshot(directory_ / "missing" / "x.png"),
              host::SnapshotStatus::WriteFailed);
}

// A picture is written only as it will be read back: every colour number has its light.
TEST_F(Snapshot, AColourNumberBeyondThePaletteIsRefused) {
    // Two palette entries allow the numbers 0 and 1, so the third pixel's 2 is refused, and no
    // file may be left behind. With that pixel set to 1 the same image is written to the same
    // path.
    const pc::ScreenImage image{3, 1, {0, 1, 2}, {{0, 0, 0}, {255, 255, 255}}};
    const auto file = directory_ / "beyond.png";
    std::string reason;
    EXPECT_FALSE(host::WritePalettedPng(file, image, &reason));
    EXPECT_EQ(reason, "a colour number beyond the palette");
    EXPECT_FALSE(std::filesystem::exists(file));
    pc::ScreenImage inside = image;
    inside.pixels[2] = 1;
    ASSERT_TRUE(host::WritePalettedPng(file, inside));
    EXPECT_EQ(ReadPng(file).pixels, inside.pixels);
}

}  // namespace

// The command loop and the mode panel, driven by key scripts through the whole program.
#include <gtest/gtest.h>

#include <string>

#include "capture/capture_state.h"
#include "mode/picture_geometry.h"
#include "platform/fonts.h"
#include "platform/interrupts.h"
#include "platform/machine.h"
#include "platform/video_adapter.h"
#include "render/colour_order.h"
#include "support/receiver_run.h"

namespace {

using testing_support::Configuration;
using testing_support::PngImage;
using testing_support::ReceiverRun;

// In order: graphics driver, graphics mode, monochrome monitor or not, output assignment, serial
// port.
const Configuration kVga{9, 2, 0, "", 1};
const Configuration kCga{1, 4, 0, "", 1};

// The input: idle outputs for a few seconds.
std::string Quiet(ReceiverRun& run) {
    // The first number counts ticks of 524 / 1193181.6 s, so 20000 of them last about 8.8 s.
    return run.LineInput("20000 0 0 0\n");
}

// The 8 x 8 text centred on (x, y), as the panel draws it in colour `ink`, and nothing else in its
// box.
::testing::AssertionResult ShowsText(const PngImage& png, const std::string& text, int x, int y,
                                     int ink) {
    // Half of an 8-pixel character is 4, so "Modus" centred on x = 558 starts at 558 - 5 * 4 =
    // 538.
    const int left = x - static_cast<int>(text.size()) * 4;
    const int top = y - 4;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Without the cast, a character above 0x7F would be a negative index where char is signed.
        const auto& glyph = pc::kFont8x8[static_cast<uint8_t>(text[i])];
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) {
                const int px = left + static_cast<int>(i) * 8 + column;
                // Bit 7 of a font row is its leftmost pixel: column 0 shifts by 7, column 7 by 0.
                const int expected =
                    (glyph[static_cast<std::size_t>(row)] >> (7 - column)) & 1 ? ink : 0;
                if (png.at(px, top + row) != expected) {
                    return ::testing::AssertionFailure() << "'" << text << "' at " << x << "," << y
                                                         << ": pixel " << px << "," << top + row;
                }
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// All four borders belong to the area, and only colour 0 counts as blank.
bool BlankArea(const PngImage& png, int left, int top, int right, int bottom) {
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            if (png.at(x, y) != 0) {
                return false;
            }
        }
    }
    return true;
}

TEST(CommandLoop, QuitGivesBackTheTimerAndTheTextScreen) {
    ReceiverRun run(kVga);
    ASSERT_EQ(run.Run(Quiet(run), "{Enter} q"), 0);
    // 65536 is the longest period of the PC's timer and the BIOS's own, about 18.2 interrupts a
    // second.
    EXPECT_EQ(pc::timerPeriod(), 65536u);
    EXPECT_EQ(getvect(kTimerVector), &pc::biosTimerHandler);
    EXPECT_FALSE(pc::video().mode().graphics);
    // The banner was written into this text memory before graphics mode, so blanks in all 80 x 25
    // cells show that the program cleared it on leaving.
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            ASSERT_EQ(pc::video().cell(column, row).character, ' ') << column << "," << row;
        }
    }
}

TEST(CommandLoop, ExtendedKeysActAsTheirSecondCode) {
    ReceiverRun up(kVga);
    ASSERT_EQ(up.Run(Quiet(up), "{Enter} {Up} q"), 0);
    EXPECT_EQ(currentSstvMode, 2) << "cursor up is H";
    ReceiverRun pageDown(kVga);
    // The script holds no q, so the result 0 itself shows that Page Down ended the program.
    EXPECT_EQ(pageDown.Run(Quiet(pageDown), "{Enter} {PgDn}"), 0) << "Page Down is Q";
}

TEST(CommandLoop, LowerCaseActsAsUpperCase) {
    for (const char* keys : {"{Enter} x q", "{Enter} X Q"}) {
        ReceiverRun run(kVga);
        ASSERT_EQ(run.Run(Quiet(run), keys), 0) << keys;
        EXPECT_EQ(currentSstvMode, 5) << keys;
    }
}

TEST(CommandLoop, PStepsTheOrderOnlyWhereItApplies) {
    struct Case {
        Configuration config;
        const char* keys;
        uint8_t order;
    };
    // There are three orders, so four steps go 1, 2, 0, 1: the second case also proves that the
    // order wraps round.
    const Case cases[] = {
        {kVga, "{Enter} c p q", 1},
        {kVga, "{Enter} k p p p p q", 1},
        // Where P does not apply, the order keeps its starting value "R G B".
        {kVga, "{Enter} p q", 0},  // mode L
        {kCga, "{Enter} c p q", 0},
        {Configuration{9, 2, 1, "", 1}, "{Enter} c p q", 0},  // monochrome monitor
    };
    for (const Case& c : cases) {
        ReceiverRun run(c.config);
        ASSERT_EQ(run.Run(Quiet(run), c.keys), 0);
        EXPECT_EQ(colourOrder, c.order) << c.keys;
    }
}

TEST(CommandLoop, CtrlBreakDoesNotEndTheProgram) {
    ReceiverRun run(kVga);
    // @1 holds x back until one second of machine time, so it is typed well apart from the break.
    EXPECT_EQ(run.Run(Quiet(run), "{Enter} {CtrlBreak} @1 x q"), 0);
    EXPECT_EQ(currentSstvMode, 5) << "the keys after the break still arrive";
}

TEST(CommandLoop, RStartsAPictureWithoutAStartPulse) {
    ReceiverRun run(kVga);
    // Lines with syncs but no start: nothing is drawn until R.
    std::string script;
    // One line takes 3 + 7 + 129 = 139 ticks. The 129 white samples are positions 0 to 128 of mode
    // L, and the picture's rightmost column rounds to position 128.
    for (int line = 0; line < 128; ++line) {
        script += "3 1 0 0\n7 0 0 0\n129 0 0 15\n";
    }
    ASSERT_EQ(run.Run(run.LineInput(script), "{Enter} r @end q"), 0);
    EXPECT_EQ(startArmed, 0);
    EXPECT_EQ(startRunCount, 0) << "the detector never counted";
    const PngImage png = run.Snapshot();
    EXPECT_EQ(png.at(1, 0), 15);
    EXPECT_EQ(png.at(479, 477), 15);
    EXPECT_EQ(png.at(479, 478), 0) << "the last row maps behind the picture";

    // The same lines without R leave the picture blank, so the white pixels above come from the
    // key and not from the syncs alone.
    ReceiverRun without(kVga);
    ASSERT_EQ(without.Run(without.LineInput(script), "{Enter} @end q"), 0);
    EXPECT_EQ(without.Snapshot().at(1, 0), 0);
}

TEST(ModePanel, TextsAndPositions) {
    ReceiverRun run(kVga);
    ASSERT_EQ(run.Run(Quiet(run), "{Enter} c q"), 0);
    const PngImage png = run.Snapshot();
    // The panel's centre is midway between the picture's right edge and the last column: 478 + 161
    // / 2 = 558.
    const int x = 478 + (639 - 478) / 2;
    EXPECT_TRUE(ShowsText(png, "Modus", x, 20, 15));
    EXPECT_TRUE(ShowsText(png, "24 Sek Farbe", x, 30, 15));
    // The trailing blanks pad the short lines to the 19 characters of the colour lines. Centred
    // texts of equal length all start at 558 - 76 = 482, which keeps the keys in one column.
    const char* lines[] = {"L .... 8 Sekunden  ", "M ... 16 Sekunden  ", "H ... 32 Sekunden  ",
                           "C ... 24 Sek. Farbe", "K ... 48 Sek. Farbe", "X ... 96 Sek. Farbe"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(ShowsText(png, lines[i], x, 50 + 10 * i, 15));
    }
    EXPECT_TRUE(ShowsText(png, "Palette", x, 120, 15));
    EXPECT_TRUE(ShowsText(png, "R G B", x, 135, 15));
    EXPECT_TRUE(ShowsText(png, "R ... Zwangsstart ", x, 165, 15));
    EXPECT_TRUE(ShowsText(png, "Q ... Programmende", x, 175, 15));
}

TEST(ModePanel, OrderNamesFollowP) {
    // Each pass replays all the keys in a fresh run with one more p than the last; the fourth name
    // shows the return to the first order.
    const char* names[] = {"R G B", "G B R", "B R G", "R G B"};
    std::string keys = "{Enter} c";
    for (const char* name : names) {
        ReceiverRun run(Configuration{3, 1, 0, "", 1});
        ASSERT_EQ(run.Run(Quiet(run), keys + " q"), 0);
        // The EGA picture is 450 columns wide, so the panel's centre moves to 450 + 190 / 2 - 1 =
        // 544.
        EXPECT_TRUE(ShowsText(run.Snapshot(), name, 450 + (639 - 449) / 2 - 1, 135, 15)) << keys;
        keys += " p";
    }
}

TEST(ModePanel, ALongNameLeavesNoTraceAndThePaletteBlockGoesInBlackAndWhite) {
    ReceiverRun run(kVga);
    // The name of mode X has to be drawn first, so that the shorter one of mode L has something to
    // wipe out.
    ASSERT_EQ(run.Run(Quiet(run), "{Enter} x l q"), 0);
    const PngImage png = run.Snapshot();
    const int x = 478 + (639 - 478) / 2;
    EXPECT_TRUE(ShowsText(png, " 8 Sek ", x, 30, 15));
    // The short name has 7 characters, 56 pixels, from x - 28 to x + 27; the two areas begin right
    // beside it.
    EXPECT_TRUE(BlankArea(png, 480, 25, x - 29, 35)) << "left of the short name";
    EXPECT_TRUE(BlankArea(png, x + 28, 25, 639, 35)) << "right of the short name";
    // Rows 115 to 159 take in the whole block, from the heading centred on row 120 to the P line
    // that ends on row 158.
    EXPECT_TRUE(BlankArea(png, 480, 115, 639, 159)) << "no palette block in a black-and-white mode";
}

TEST(ModePanel, NoPaletteBlockOnTwoColourScreens) {
    ReceiverRun run(kCga);
    ASSERT_EQ(run.Run(Quiet(run), "{Enter} c q"), 0);
    const PngImage png = run.Snapshot();
    // Mode C is a colour mode, so here it is the two-colour screen alone that keeps the palette
    // block away.
    EXPECT_TRUE(BlankArea(png, 480, 115, 639, 159));
    // The CGA picture is 478 columns wide, which puts the centre at 477 + 81 = 558; the text is in
    // colour 1, the only lit one.
    EXPECT_TRUE(ShowsText(png, "24 Sek Farbe", 477 + (639 - 477) / 2, 30, 1));
}

}  // namespace

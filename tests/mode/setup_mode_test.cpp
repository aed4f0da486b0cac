/*
 * Checks the global picture state that SetupMode leaves behind: picture size, sample clock, the
 * maps from screen to samples, the cleared area and the colours. The tests of SetupMode first
 * build a ModeRig for a graphics driver and mode, then call SetupMode and read the globals back.
 * Inputs such as speedFactor are globals too, so they are set after the rig is built and before
 * the call they should affect. The choice of renderer is tested apart, by calling ChooseRenderer
 * directly without a rig.
 */
#include "mode/setup_mode.h"

#include <gtest/gtest.h>

#include "capture/capture_state.h"
#include "capture/capture_tick.h"
#include "mode/mode_table.h"
#include "mode/picture_geometry.h"
#include "platform/graphics.h"
#include "platform/interrupts.h"
#include "platform/machine.h"
#include "platform/video_adapter.h"
#include "render/colour_order.h"
#include "render/renderers.h"
#include "support/mode_rig.h"

namespace {

using testing_support::ModeRig;

// Columns and rows are counts, one more than the last indices SetupMode stores. The bytes are the
// columns divided by 8 and rounded up: 442 columns need 56 bytes, 456 exactly 57.
struct ScreenSize {
    int16_t driver;
    int16_t mode;
    int columns;
    int rows;
    int bytesPerPlaneRow;
};

// All modes run one after another on the same rig, which shows that the size depends on the screen
// and not on the mode, and that repeated calls do not add up.
TEST(SetupMode, PictureSizeAndPlaneRowBytesForEveryScreen) {
    const ScreenSize screens[] = {
        {CGA, 4, 478, 199, 60}, {MCGA, 5, 479, 479, 60},     {EGA, 0, 442, 199, 56},
        {EGA, 1, 450, 349, 57}, {HERCMONO, 0, 463, 347, 58}, {ATT400, 5, 456, 399, 57},
        {VGA, 2, 479, 479, 60}, {IBM8514, 1, 767, 767, 96},
    };
    for (const ScreenSize& s : screens) {
        ModeRig rig(s.driver, s.mode);
        for (uint8_t mode = 0; mode < kModeCount; ++mode) {
            SetupMode(mode);
            EXPECT_EQ(lastColumnIndex + 1, s.columns) << s.driver << "/" << s.mode;
            EXPECT_EQ(lastRowIndex + 1, s.rows) << s.driver << "/" << s.mode;
            EXPECT_EQ(bytesPerPlaneRow, s.bytesPerPlaneRow) << s.driver << "/" << s.mode;
        }
    }
}

// A BIOS tick lasts 65536 timer clocks, and 65536 / 524 is 125.07, hence 125 capture ticks to
// each.
TEST(SetupMode, EveryModeSamplesAtDivisor524And125TicksPerBiosTick) {
    ModeRig rig(VGA, 2);
    for (uint8_t mode = 0; mode < kModeCount; ++mode) {
        SetupMode(mode);
        EXPECT_EQ(sampleClockDivisor, 524);
        EXPECT_EQ(ticksPerBiosTick, 125);
        EXPECT_EQ(pc::timerPeriod(), 524u);
        EXPECT_EQ(getvect(kTimerVector), &CaptureTick);
        EXPECT_EQ(samplesPerLine, kModeTable[mode].samplesPerLine);
        EXPECT_EQ(halfLinePosition, kModeTable[mode].samplesPerLine / 2);
        EXPECT_EQ(highestLineIndex, kModeTable[mode].sentLines);
        EXPECT_EQ(captureLineIndex, highestLineIndex) << "parked until a start";
        EXPECT_EQ(writePointer.offset, 0);
        EXPECT_EQ(displayRow, 480) << "below every picture row";
        EXPECT_EQ(tickDividerCount, 0);
    }
}

TEST(SetupMode, MapsOnVgaAtFullSize) {
    // Index 478 is the last of the 479 columns and rows on this screen.
    ModeRig rig(VGA, 2);
    struct Expectation {
        uint8_t mode;
        uint16_t lastX;
        uint16_t lastY;
    };
    // The last column shows the last sample in the 128-sample modes; the last row rounds to the
    // line behind the picture in the 128-line modes.
    for (const Expectation e :
         {Expectation{0, 128, 128}, Expectation{1, 255, 128}, Expectation{2, 255, 255},
          Expectation{3, 128, 384}, Expectation{4, 255, 384}, Expectation{5, 255, 765}}) {
        SetupMode(e.mode);
        EXPECT_EQ(xMap[478], e.lastX) << int{e.mode};
        EXPECT_EQ(yMap[478], e.lastY) << int{e.mode};
        EXPECT_EQ(xMap[0], 0);
        EXPECT_EQ(yMap[0], 0);
        for (int r = 0; r <= lastRowIndex; ++r) {
            // Colour modes store three scans for each picture line, so the map counts in scans:
            // 384 is 3 * 128 and 765 is 3 * 255.
            if (kModeTable[e.mode].colour != 0) {
                ASSERT_EQ(yMap[r] % 3, 0) << "colour rows start at a red scan";
            }
            // The map never runs backwards and advances by at most one colour line of three scans,
            // so rows may repeat a line but colour lines are not skipped.
            if (r > 0) {
                ASSERT_LE(yMap[r] - yMap[r - 1], 3);
                ASSERT_GE(yMap[r], yMap[r - 1]);
            }
        }
    }
}

// Half of 479 is 239.5, expected as 240 columns and rows, or 30 bytes. The last map entries are
// still 128, as at full size, so the whole picture is shown, only coarser.
TEST(SetupMode, ASlowerMachineShrinksThePictureBothWaysOverTheSameSamples) {
    ModeRig rig(VGA, 2);
    speedFactor = 0.5;
    SetupMode(0);
    EXPECT_EQ(lastColumnIndex + 1, 240);
    EXPECT_EQ(lastRowIndex + 1, 240);
    EXPECT_EQ(bytesPerPlaneRow, 30);
    EXPECT_EQ(xMap[239], 128);
    EXPECT_EQ(yMap[239], 128);
}

TEST(SetupMode, ClearsThePictureAreaOneWiderAndHigherAndLeavesTheRest) {
    ModeRig rig(EGA, 1);
    // Filled with 15 first so that cleared pixels can be told from untouched ones. The picture has
    // 450 columns and 349 rows, so pixel (450, 349) lies one past its last column and row.
    pc::video().fill(0, 0, getmaxx(), getmaxy(), 15);
    SetupMode(0);
    EXPECT_EQ(pc::video().pixel(450, 349), 0)
        << "cleared: last column index + 1, last row index + 1";
    EXPECT_EQ(pc::video().pixel(0, 0), 0);
    EXPECT_NE(pc::video().pixel(451, 10), 0) << "the panel side is not touched";
}

struct RendererCase {
    uint8_t colour;
    int16_t driver;
    uint8_t mono;
    Renderer expected;
};

TEST(SetupMode, RendererChoice) {
    // Passed in as the current renderer, to be returned for drivers the choice does not know: 4,
    // 11 and -1 below. In the last two cases a black-and-white renderer comes back for a colour
    // mode, which shows it was handed through.
    const Renderer kept = &RenderBwGrey16;
    const RendererCase cases[] = {
        {0, HERCMONO, 0, &RenderBwDither},
        {0, CGA, 1, &RenderBwDither},
        {0, ATT400, 0, &RenderBwDither},
        {0, MCGA, 0, &RenderBwDither},
        {0, EGA, 1, &RenderBwGrey16},
        {0, EGA, 0, &RenderBwDitherEga},
        {0, VGA, 0, &RenderBwGrey16},
        {0, IBM8514, 1, &RenderBwGrey16},
        {1, CGA, 0, &RenderColourDither},
        {1, HERCMONO, 1, &RenderColourDither},
        {1, EGA, 1, &RenderColourGrey16},
        {1, VGA, 7, &RenderColourGrey16},
        {1, IBM8514, 0, &RenderColourPlanes},
        {1, EGA, 0, &RenderColourPlanes},
        {0, 4, 0, kept},
        {1, 11, 0, kept},
        {1, -1, 0, kept},
    };
    for (const RendererCase& c : cases) {
        EXPECT_EQ(ChooseRenderer(c.colour, c.driver, c.mono, kept), c.expected)
            << int{c.colour} << " " << c.driver << " " << int{c.mono};
    }
}

TEST(SetupMode, ColourModesOnSixteenColourScreensStartInRgbOrder) {
    ModeRig rig(VGA, 2);
    SetupMode(3);
    // A changed order must not survive the next SetupMode of a colour mode.
    colourOrder = 1;
    SetupMode(4);
    EXPECT_EQ(colourOrder, 0);
    // VGA shows the order colours from the DAC entries the palette values select.
    EXPECT_EQ(pc::video().colourRgb(1), (pc::Rgb{255, 0, 0}));
    // Colours 1, 2 and 4 act as bits for red, green and blue, so 7, all three together, is white.
    EXPECT_EQ(pc::video().colourRgb(2), (pc::Rgb{0, 255, 0}));
    EXPECT_EQ(pc::video().colourRgb(4), (pc::Rgb{0, 0, 255}));
    EXPECT_EQ(pc::video().colourRgb(7), (pc::Rgb{255, 255, 255}));
    SetupMode(0);
    // Each grey must be brighter than the one before, so all 16 differ. Comparing red is enough,
    // as the three parts are equal.
    for (int n = 1; n < 16; ++n) {
        const pc::Rgb grey = pc::video().colourRgb(n);
        EXPECT_EQ(grey.red, grey.green) << "grey ramp again, colour " << n;
        EXPECT_EQ(grey.green, grey.blue);
        EXPECT_GT(grey.red, pc::video().colourRgb(n - 1).red);
    }
}

}  // namespace

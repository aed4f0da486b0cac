#include "mode/calibrate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "capture/line_store.h"
#include "mode/picture_geometry.h"
#include "mode/setup_mode.h"
#include "platform/graphics.h"
#include "platform/low_memory.h"
#include "platform/video_adapter.h"
#include "support/mode_rig.h"

namespace {

using testing_support::ModeRig;

TEST(Calibrate, SpeedFactorFromTheMeasuredHundredths) {
    struct Case {
        int32_t hundredths;
        double factor;
    };
    const Case cases[] = {
        {200, 0.5},
        {800, 0.25},
        {72, 0.8333},
        {5000, 0.1},
        {51, 0.9901},
        {50, 1.0},
        {49, 1.0},
        {5, 1.0},
        {0, 1.0},
        // Across midnight the day's hundredths are added back.
        {200 - 8640000, 0.5},
        {-8639990, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(SpeedFactorFor(c.hundredths), c.factor, 1e-4) << c.hundredths;
        EXPECT_GT(SpeedFactorFor(c.hundredths), 0.0);
    }
}

TEST(Calibrate, HundredthsNowFollowsTheTimeOfDay) {
    ModeRig rig(VGA, 2);
    for (const int32_t target : {0, 4953025, 8639994, 360000}) {
        // The first BIOS tick count whose time of day is the target.
        const auto ticks = static_cast<uint32_t>(std::ceil(target * (1573040.0 / 8640000.0)));
        pokel(kBiosDataSegment, kBiosTickCount, ticks);
        EXPECT_NEAR(HundredthsNow(), target, 5) << target;
    }
}

TEST(Calibrate, TestRowsPerScreenHeightAreLitAcrossThePicture) {
    struct Case {
        int16_t driver;
        int16_t mode;
        uint16_t rows;
        uint8_t lit;
    };
    const Case cases[] = {
        {CGA, 4, 12, 1},    {EGA, 0, 12, 15}, {EGA, 1, 21, 15}, {HERCMONO, 0, 21, 1},
        {ATT400, 5, 24, 1}, {VGA, 2, 29, 15}, {MCGA, 5, 29, 1}, {IBM8514, 1, 45, 15},
    };
    for (const Case& c : cases) {
        ModeRig rig(c.driver, c.mode);
        SetupMode(0);
        EXPECT_EQ(DrawTestRows(), c.rows) << c.driver << "/" << c.mode;
        const int width = lastColumnIndex + 1;
        for (int y = 1; y <= c.rows; ++y) {
            for (int x = 1; x <= width; ++x) {
                ASSERT_EQ(pc::video().pixel(x, y), c.lit) << x << "," << y;
            }
            ASSERT_EQ(pc::video().pixel(0, y), 0);
            ASSERT_EQ(pc::video().pixel(width + 1, y), 0);
        }
        EXPECT_EQ(pc::video().pixel(1, 0), 0) << "row 0 is not used";
        EXPECT_EQ(pc::video().pixel(1, c.rows + 1), 0);
    }
}

// The test rows do a renderer's per-column work: each column's sample, read through the x-map,
// is compared with its threshold, and the lit pixels do not depend on it.
TEST(Calibrate, TestRowsCompareTheSamplesTheXMapPicks) {
    struct Case {
        uint8_t level;       // in the first positions of every line, 0 behind them
        uint16_t positions;  // how many positions hold the level
    };
    // 15 lies above every threshold of the dither matrix, 0 above none.
    const Case cases[] = {{0, 257}, {15, 257}, {15, 40}, {15, 1}};
    for (const Case& c : cases) {
        ModeRig rig(VGA, 2);
        SetupMode(0);
        for (uint16_t line = 0; line <= 8; ++line) {
            std::fill(LineBuffer(line), LineBuffer(line) + c.positions, c.level);
        }
        const uint16_t rows = DrawTestRows();
        uint32_t columnsInside = 0;  // columns whose x-map entry lies among the filled positions
        for (uint32_t i = 0; i <= lastColumnIndex; ++i) {
            columnsInside += xMap[i] < c.positions ? 1u : 0u;
        }
        SCOPED_TRACE(testing::Message() << int{c.level} << " in " << c.positions);
        EXPECT_EQ(testSamplesAboveThreshold, c.level == 0 ? 0u : rows * columnsInside);
        for (int x = 1; x <= lastColumnIndex + 1; ++x) {
            ASSERT_EQ(pc::video().pixel(x, 1), 15) << x;
        }
    }
}

TEST(Calibrate, LeavesABlankScreenAndAFactorOfOneInVirtualTime) {
    ModeRig rig(EGA, 1);
    SetupMode(0);
    speedFactor = 0.3;
    Calibrate();
    EXPECT_EQ(speedFactor, 1.0) << "the clock stands still while the test rows are drawn";
    for (int y = 0; y < 350; y += 7) {
        for (int x = 0; x < 640; x += 5) {
            ASSERT_EQ(pc::video().pixel(x, y), 0);
        }
    }
}

}  // namespace

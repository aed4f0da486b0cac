/*
 * Checks the timeline that Transmission builds from a mode number and a picture's levels. Expected
 * edges are worked out afresh in whole microseconds, turned into send units by exact integer
 * arithmetic, and compared with the edges, segments and outputs the object reports. The remaining
 * tests cover segment frequencies, the conversion from machine time, and the pictures and modes
 * the constructor refuses.
 */
#include "radio/transmission.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "mode/mode_table.h"

namespace radio {
namespace {

// A picture whose every pixel differs from its neighbours, so a boundary off by one shows.
std::vector<uint8_t> Ramp(int mode) {
    const ModeEntry& e = kModeTable[static_cast<size_t>(mode)];
    std::vector<uint8_t> levels(static_cast<size_t>(e.sentLines) * e.samplesPerLine);
    for (size_t i = 0; i < levels.size(); ++i) {
        // Stepping right changes the level by 7 modulo 16. The i / samplesPerLine term separates
        // rows: with 128 samples per line, 7 * 128 is a multiple of 16, so without it each pixel
        // would equal the one above.
        levels[i] = static_cast<uint8_t>((i * 7 + i / e.samplesPerLine) % 16);
    }
    return levels;
}

// Exact time in send units from microseconds plus a fraction of the video, checked to be whole.
SendTime ExactUnits(int64_t micros, int64_t videoMicros, int64_t pixel, int64_t samples) {
    // Both terms are put over the common denominator 1000000 * samples, so nothing is rounded
    // before the remainder check. Pixel 0 of 1 sample converts plain microseconds.
    const int64_t numerator = (micros * samples + pixel * videoMicros) * kSendUnitsPerSecond;
    const int64_t denominator = 1000000 * samples;
    EXPECT_EQ(numerator % denominator, 0) << "edge not on a whole send unit";
    return numerator / denominator;
}

class TransmissionTiming : public testing::TestWithParam<int> {};

TEST_P(TransmissionTiming, EdgesFallAtExactCumulativeTimes) {
    const int mode = GetParam();
    const ModeEntry& e = kModeTable[static_cast<size_t>(mode)];
    const Transmission tx(mode, Ramp(mode));
    // The cast truncates, so 0.5 is added first; a line time stored slightly low would otherwise
    // lose a microsecond, and the error would grow with every line.
    const int64_t lineMicros = static_cast<int64_t>(e.lineTime * 1e6 + 0.5);
    const int64_t videoMicros = lineMicros - 5000;

    // The start tone: sync from 0 to 30 ms, start raised for its last 20 ms.
    EXPECT_EQ(tx.outputsAt(0).sync, 1);
    EXPECT_EQ(tx.outputsAt(0).start, 0);
    // Intervals include their begin and exclude their end, so each edge is probed at the unit
    // before it and at the edge itself.
    EXPECT_EQ(tx.outputsAt(ExactUnits(10000, 0, 0, 1) - 1).start, 0);
    EXPECT_EQ(tx.outputsAt(ExactUnits(10000, 0, 0, 1)).start, 1);
    EXPECT_EQ(tx.outputsAt(ExactUnits(30000, 0, 0, 1) - 1).start, 1);
    EXPECT_EQ(tx.outputsAt(ExactUnits(30000, 0, 0, 1)).sync, 0);
    EXPECT_EQ(tx.outputsAt(ExactUnits(30000, 0, 0, 1)).start, 0);

    for (int line = 0; line < e.sentLines; ++line) {
        const int64_t videoStart = 30000 + line * lineMicros;
        if (line > 0) {
            const SendTime sync = ExactUnits(videoStart - 5000, 0, 0, 1);
            ASSERT_EQ(tx.syncBegin(line), sync);
            const DemodulatorOutputs before = tx.outputsAt(sync - 1);
            const DemodulatorOutputs during = tx.outputsAt(sync);
            const DemodulatorOutputs last = tx.outputsAt(sync + kLineSyncUnits - 1);
            EXPECT_EQ(before.sync, 0);
            EXPECT_EQ(before.level, tx.level(line - 1, e.samplesPerLine - 1));
            EXPECT_EQ(during.sync, 1);
            EXPECT_EQ(during.level, 0);
            EXPECT_EQ(last.sync, 1);
            EXPECT_EQ(last.start, 0) << "a line sync must never raise start";
        }
        // The bound is inclusive because pixelBegin also accepts samplesPerLine, the end of the
        // line's video; no level exists there, hence the inner check.
        for (int pixel = 0; pixel <= e.samplesPerLine; ++pixel) {
            const SendTime edge = ExactUnits(videoStart, videoMicros, pixel, e.samplesPerLine);
            ASSERT_EQ(tx.pixelBegin(line, pixel), edge) << "line " << line << " pixel " << pixel;
            if (pixel < e.samplesPerLine) {
                const Segment seg = tx.segmentAt(edge);
                EXPECT_EQ(seg.begin, edge);
                EXPECT_FALSE(seg.sync);
                EXPECT_EQ(seg.level, tx.level(line, pixel));
                EXPECT_EQ(tx.outputsAt(edge).level, tx.level(line, pixel));
                EXPECT_EQ(tx.outputsAt(seg.end - 1).level, tx.level(line, pixel));
            }
        }
    }
    const SendTime end = ExactUnits(30000 + e.sentLines * lineMicros - 5000, 0, 0, 1);
    EXPECT_EQ(tx.duration(), end);
    EXPECT_EQ(tx.outputsAt(end).sync + tx.outputsAt(end).level, 0);
}

INSTANTIATE_TEST_SUITE_P(AllModes, TransmissionTiming, testing::Range(0, kModeCount));

TEST(Transmission, SegmentFrequencies) {
    EXPECT_DOUBLE_EQ((Segment{0, 1, true, 0}).frequency(), 1200.0);
    EXPECT_DOUBLE_EQ((Segment{0, 1, false, 0}).frequency(), 1500.0);
    EXPECT_DOUBLE_EQ((Segment{0, 1, false, 15}).frequency(), 2300.0);
    // Levels 0 to 15 span 1500 to 2300 Hz, so level 3 gives 1500 + 3 * 800 / 15 = 1660.
    EXPECT_NEAR((Segment{0, 1, false, 3}).frequency(), 1660.0, 1e-9);
}

TEST(Transmission, MachineTimeConversionIsExactAtWholeSeconds) {
    // 1,193,181.6 Hz: 5 s are exactly 5,965,908 cycles.
    EXPECT_EQ(SendTimeFromMachineTime(5965908), 5 * kSendUnitsPerSecond);
    // One cycle short of five seconds must give the preceding unit, not round up.
    EXPECT_EQ(SendTimeFromMachineTime(5965907), 5 * kSendUnitsPerSecond - 1);
}

TEST(Transmission, RejectsPictureOfWrongSizeOrLevel) {
    // Ten levels make no whole line, 129 lines are too many and an empty picture has none.
    EXPECT_THROW(Transmission(0, std::vector<uint8_t>(10)), std::invalid_argument);
    EXPECT_THROW(Transmission(0, std::vector<uint8_t>(129 * 128)), std::invalid_argument);
    EXPECT_THROW(Transmission(0, std::vector<uint8_t>{}), std::invalid_argument);
    // A picture that broke off after three lines.
    EXPECT_EQ(Transmission(0, std::vector<uint8_t>(3 * 128)).sentLines(), 3);
    std::vector<uint8_t> levels = Ramp(0);
    // 16 is the first value above the level range; the size stays valid, so only the level can
    // cause the throw.
    levels[5] = 16;
    EXPECT_THROW(Transmission(0, levels), std::invalid_argument);
    EXPECT_THROW(Transmission(6, Ramp(0)), std::invalid_argument);
}

}  // namespace
}  // namespace radio

#include "radio/ideal_source.h"

#include <gtest/gtest.h>

#include "mode/mode_table.h"
#include "radio/capture_mimic.h"
#include "radio/test_picture.h"

namespace radio {
namespace {

using testing_support::Capture;

class IdealSourceCapture : public ::testing::TestWithParam<int> {};

// What the receiver's tick makes of the ideal picture: one start after the start tone, every sent
// line in its own buffer, and each stored sample the level being sent at that tick.
TEST_P(IdealSourceCapture, StartsOnceAndStoresTheSentLevels) {
    const int mode = GetParam();
    const ModeEntry& e = kModeTable[static_cast<size_t>(mode)];
    const Transmission tx = TestPictureTransmission(mode);
    IdealSource source(tx);
    const pc::MachineTime end = *source.endTime();
    const uint64_t ticks = end / kCaptureTickCycles + 2000;
    const testing_support::CaptureResult r = Capture(source, mode, ticks);

    EXPECT_EQ(r.starts, 1);
    EXPECT_GE(r.longestStartRun, 31);
    // The picture starts on the first tick after the start tone.
    const SendTime toneEnd = source.leadIn() + kStartToneUnits;
    EXPECT_EQ(r.lastStartTick, MachineTimeFromSendTime(toneEnd) / kCaptureTickCycles +
                                   (MachineTimeFromSendTime(toneEnd) % kCaptureTickCycles != 0));
    EXPECT_EQ(r.finalLine, e.sentLines);

    int checked = 0;
    for (size_t line = 0; line < e.sentLines; ++line) {
        for (size_t pos = 0; pos <= e.samplesPerLine; ++pos) {
            const uint64_t tick = r.storedAt[line][pos];
            ASSERT_NE(tick, testing_support::kNeverStored) << "line " << line << " pos " << pos;
            const SendTime u = SendTimeFromMachineTime(tick * kCaptureTickCycles) - source.leadIn();
            // Sent line `line` is on the air while its buffer fills.
            ASSERT_GE(u, tx.syncBegin(static_cast<int>(line))) << "line " << line << " pos " << pos;
            ASSERT_LT(u, line + 1 < e.sentLines ? tx.syncBegin(static_cast<int>(line) + 1)
                                                : tx.duration());
            ASSERT_EQ(r.lines[line][pos], tx.outputsAt(u).level);
            checked += tx.segmentAt(u).sync ? 0 : 1;
        }
    }
    EXPECT_GT(checked, e.sentLines * (e.samplesPerLine - 3));
}

INSTANTIATE_TEST_SUITE_P(AllModes, IdealSourceCapture, ::testing::Range(0, kModeCount));

TEST(IdealSource, RepeatsOnTheGridOfItsIntervalWithSilenceBetween) {
    // Mode L lasts 8.025 s: with the lead-in it fits into 10 s. Mode C (24.025 s) needs 30 s.
    IdealSource l(TestPictureTransmission(0), {0.5, 10.0});
    IdealSource c(TestPictureTransmission(3), {0.5, 10.0});
    EXPECT_EQ(l.period(), 10 * kSendUnitsPerSecond);
    EXPECT_EQ(c.period(), 30 * kSendUnitsPerSecond);
    EXPECT_FALSE(l.endTime().has_value());

    const auto at = [&](double seconds) {
        return l.outputsAt(pc::machineTimeFromSeconds(seconds));
    };
    for (const double second : {0.0, 9.0, 10.0, 19.0, 20.0}) {
        const DemodulatorOutputs silent = at(second + 0.25);
        EXPECT_EQ(silent.sync + silent.start + silent.level, 0) << second;
    }
    for (const double second : {0.0, 10.0, 20.0, 70.0}) {
        EXPECT_EQ(at(second + 0.5 + 0.02).start, 1) << second;
    }
}

TEST(IdealSource, OncePictureEndsAfterItsLeadInAndPicture) {
    const Transmission tx = TestPictureTransmission(0);
    IdealSource source(tx, {0.25, std::nullopt});
    const pc::MachineTime end = *source.endTime();
    EXPECT_NEAR(pc::secondsFromMachineTime(end), 0.25 + 8.025, 1e-6);
    EXPECT_EQ(source.outputsAt(end).sync, 0);
    EXPECT_EQ(source.outputsAt(end + 100000000).start, 0);
}

}  // namespace
}  // namespace radio

/*
 * Drives the capture tick by tick from scripted input and checks the globals, line buffers and
 * BIOS data it leaves behind. A script line holds a tick count, then the sync input, the start
 * input and the video level for those ticks. Calls to ticks add up, so their sum is the position
 * reached in the script. The tests count on a new rig beginning with no picture running, at line
 * index 128.
 */
#include "capture/capture_tick.h"

#include <gtest/gtest.h>

#include "capture/capture_state.h"
#include "capture/line_store.h"
#include "platform/low_memory.h"
#include "platform/machine.h"
#include "platform/ports.h"
#include "support/capture_rig.h"

using testing_support::BufferDigits;
using testing_support::CaptureRig;

namespace {

// A start pulse of n ticks followed by idle input.
std::string StartPulse(int n) {
    return std::to_string(n) + " 0 1 0\n1000 0 0 0\n";
}

// A run of 31 start ticks arms the detector, and the first tick without the input begins the
// picture. That tick, number 32, already stores a sample, so the write offset is 1 rather than 0.
TEST(CaptureStart, ThirtyTicksStartNothingThirtyOneStartOnTheNextTick) {
    CaptureRig thirty(StartPulse(30));
    thirty.ticks(200);
    EXPECT_EQ(captureLineIndex, 128);
    EXPECT_EQ(displayRow, 480);

    CaptureRig thirtyOne(StartPulse(31));
    thirtyOne.ticks(31);
    EXPECT_EQ(startArmed, 1);
    EXPECT_EQ(captureLineIndex, 128) << "no start while the pulse lasts";
    thirtyOne.ticks(1);
    EXPECT_EQ(startArmed, 0);
    EXPECT_EQ(captureLineIndex, 0);
    EXPECT_EQ(displayRow, 0);
    EXPECT_EQ(writePointer.offset, 1) << "the start tick stores its sample at position 0";
}

// Tick 41 begins the picture and leaves the run count at 31. Tick 42 brings the start input back,
// and that single tick is enough to arm again, where the first time took 31.
TEST(CaptureStart, StartInputReturningRightAfterAStartReArmsAtOnce) {
    CaptureRig rig("40 0 1 0\n1 0 0 0\n1 0 1 0\n100 0 0 0\n");
    rig.ticks(41);
    EXPECT_EQ(startArmed, 0);
    EXPECT_EQ(startRunCount, 31) << "counting stops once armed; the count stays after the start";
    rig.ticks(1);
    EXPECT_EQ(startArmed, 1);
}

TEST(CaptureStart, AStartInputThatNeverDropsStartsNothing) {
    CaptureRig rig("5000 0 1 0\n");
    rig.ticks(4000);
    EXPECT_EQ(startArmed, 1);
    EXPECT_EQ(captureLineIndex, 128);
}

// After a start, n samples of level 5, then a sync edge, then video of level 9.
std::string SyncAfterSamples(int n) {
    // The first of the n sample ticks is also the start tick and stores too, so after 31 + n ticks
    // the write offset is n.
    return "31 0 1 0\n" + std::to_string(n) + " 0 0 5\n2 1 0 0\n200 0 0 9\n";
}

TEST(CaptureSync, AtTheHalfLinePositionRestartsTheBufferOnePastBeginsTheNext) {
    struct Case {
        int samplesBeforeSync;
        uint16_t expectedLine;
    };
    for (const Case c : {Case{64, 0}, Case{65, 1}}) {
        CaptureRig rig(SyncAfterSamples(c.samplesBeforeSync));
        rig.ticks(31 + c.samplesBeforeSync);
        ASSERT_EQ(writePointer.offset, c.samplesBeforeSync);
        rig.ticks(1);  // the sync edge
        EXPECT_EQ(captureLineIndex, c.expectedLine) << c.samplesBeforeSync;
        EXPECT_EQ(writePointer.offset, 0);
    }
}

// Ten ticks pass without a store: the edge at tick 102 and ticks 103 to 111. Tick 112 writes level
// 9 at position 0, and the 0 behind it in "90" is a position not yet written.
TEST(CaptureSync, TheEdgeTickAndTheNineAfterItStoreNothing) {
    CaptureRig rig(SyncAfterSamples(70));
    rig.ticks(31 + 70 + 1);  // through the sync edge
    ASSERT_EQ(captureLineIndex, 1);
    rig.ticks(9);
    EXPECT_EQ(writePointer.offset, 0);
    EXPECT_EQ(skipCount, 0);
    rig.ticks(1);
    EXPECT_EQ(writePointer.offset, 1);
    EXPECT_EQ(BufferDigits(1, 2), "90");
}

TEST(CaptureSync, TheLatchClearsOnTheFirstTickWithoutSync) {
    CaptureRig rig("31 0 1 0\n80 0 0 5\n3 1 0 0\n1 0 0 0\n1 1 0 0\n300 0 0 0\n");
    rig.ticks(31 + 80 + 3);
    EXPECT_EQ(lineSyncLatch, 1);
    EXPECT_EQ(captureLineIndex, 1) << "a held sync is one edge";
    rig.ticks(1);
    EXPECT_EQ(lineSyncLatch, 0);
    rig.ticks(1);
    EXPECT_EQ(captureLineIndex, 1) << "the second edge comes early in the line and restarts it";
}

TEST(CaptureLines, AFullLineWithoutSyncAdvancesAfterPositionSamplesPerLine) {
    // Start at tick 31, then a ramp of levels so the positions can be told apart.
    std::string script = "31 0 1 0\n";
    for (int i = 0; i < 129; ++i) {
        script += "1 0 0 " + std::to_string(i % 16) + "\n";
    }
    script += "5 0 0 15\n";
    CaptureRig rig(script);
    rig.ticks(31);
    rig.ticks(1);  // the start tick stores the sample at position 0
    ASSERT_EQ(captureLineIndex, 0);
    rig.ticks(128);
    EXPECT_EQ(captureLineIndex, 1) << "position 128 held the last sample of line 0";
    EXPECT_EQ(writePointer.offset, 0);
    EXPECT_EQ(BufferDigits(0, 17), "0123456789ABCDEF0");
    EXPECT_EQ(LineBuffer(0)[127], 15);
    EXPECT_EQ(LineBuffer(0)[128], 0);
    rig.ticks(1);
    EXPECT_EQ(LineBuffer(1)[0], 15);
}

TEST(CaptureLines, AtTheHighestLineIndexNeitherFullLinesNorSyncsMoveTheCapture) {
    CaptureRig rig("2000 0 0 7\n2 1 0 0\n2000 0 0 3\n");
    rig.ticks(1000);
    EXPECT_EQ(captureLineIndex, 128);
    rig.ticks(1000 + 2 + 200);
    EXPECT_EQ(captureLineIndex, 128);
    // Storing goes on while the index stays: the samples after the sync are written into buffer
    // 128 from its beginning.
    EXPECT_EQ(LineBuffer(128)[0], 3);
    EXPECT_EQ(LineBuffer(127)[0], 0) << "no other buffer is touched";
}

TEST(CaptureLines, ForcedStartLeavesTheDetectorAlone) {
    CaptureRig rig("20 0 1 0\n100 0 0 4\n");
    rig.ticks(20);
    ASSERT_EQ(startRunCount, 20);
    // The latch, the skip count and the run of 20 are all nonzero here, so a restart that cleared
    // one of them would show.
    lineSyncLatch = 1;
    skipCount = 4;
    RestartCapture();
    EXPECT_EQ(captureLineIndex, 0);
    EXPECT_EQ(displayRow, 0);
    EXPECT_EQ(writePointer.segment, LineTable[0].segment);
    EXPECT_EQ(writePointer.offset, 0);
    EXPECT_EQ(startRunCount, 20);
    EXPECT_EQ(startArmed, 0);
    EXPECT_EQ(lineSyncLatch, 1);
    EXPECT_EQ(skipCount, 4);
}

TEST(CaptureBiosClock, OneBiosTickPer125TicksAndTheDayRollsOverWithTheMidnightFlag) {
    CaptureRig rig("100000 0 0 0\n");
    // A day has 1573040 BIOS ticks, so the clock stands two short of midnight. The first 125 ticks
    // give 1573039, the next 125 wrap it to 0 and set the flag. Stopping at 124 in between pins
    // the divisor.
    pokel(kBiosDataSegment, kBiosTickCount, 1573038);
    rig.ticks(125);
    EXPECT_EQ(peekl(kBiosDataSegment, kBiosTickCount), 1573039u);
    EXPECT_EQ(peekb(kBiosDataSegment, kBiosMidnightFlag), 0);
    rig.ticks(124);
    EXPECT_EQ(peekl(kBiosDataSegment, kBiosTickCount), 1573039u);
    rig.ticks(1);
    EXPECT_EQ(peekl(kBiosDataSegment, kBiosTickCount), 0u);
    EXPECT_EQ(peekb(kBiosDataSegment, kBiosMidnightFlag), 1);
}

TEST(CaptureBiosClock, AMotorCountOfZeroWrapsAndTurnsTheMotorsOff255BiosTicksLater) {
    CaptureRig rig("100000 0 0 0\n");
    pokeb(kBiosDataSegment, kBiosMotorCount, 0);
    pokeb(kBiosDataSegment, kBiosMotorStatus, 0x81);
    outportb(kDisketteDigitalOutput, 0x1C);  // motor A on
    rig.ticks(125);
    EXPECT_EQ(peekb(kBiosDataSegment, kBiosMotorCount), 255);
    // The count went from 0 to 255 on the first BIOS tick; 254 more bring it to 1 with the motor
    // still on. The next one reaches 0, which clears the low bit of the status and bit 4 of the
    // output register and leaves their other bits alone.
    rig.ticks(125 * 254);
    EXPECT_EQ(peekb(kBiosDataSegment, kBiosMotorCount), 1);
    EXPECT_EQ(pc::disketteDigitalOutput(), 0x1C);
    rig.ticks(125);
    EXPECT_EQ(peekb(kBiosDataSegment, kBiosMotorCount), 0);
    EXPECT_EQ(peekb(kBiosDataSegment, kBiosMotorStatus), 0x80);
    EXPECT_EQ(pc::disketteDigitalOutput(), 0x0C);
}

TEST(CaptureScript, APictureFromALineScriptLandsInTheBuffers) {
    // The start tone holds sync and start; the first line's video follows it at once. Every
    // further line: a sync of 3 ticks, 7 more skipped ticks, then 129 samples.
    std::string script = "40 1 1 0\n";
    for (int line = 0; line < 3; ++line) {
        if (line > 0) {
            // The full line before has already moved the capture on, so this sync comes at offset
            // 0 and restarts the new line instead of passing over it. The 3 + 7 ticks are exactly
            // the edge tick and the nine that store nothing.
            script += "3 1 0 0\n7 0 0 0\n";
        }
        script += "129 0 0 " + std::to_string(line + 1) + "\n";
    }
    script += "200 0 0 0\n";
    CaptureRig rig(script);
    rig.ticks(40 + 129 + (3 + 7 + 129) * 2 + 5);
    EXPECT_EQ(captureLineIndex, 3);
    for (uint16_t line = 0; line < 3; ++line) {
        EXPECT_EQ(BufferDigits(line, 129), std::string(129, static_cast<char>('1' + line))) << line;
    }
}

}  // namespace

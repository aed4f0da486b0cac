// Virtual time: machine time moves only while the program waits, and scripted runs end by
// themselves.
#include "host/virtual_clock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "capture/capture_state.h"
#include "capture/capture_tick.h"
#include "capture/line_store.h"
#include "host/run_machine.h"
#include "platform/console.h"
#include "platform/interrupts.h"
#include "platform/low_memory.h"
#include "platform/ports.h"
#include "support/capture_rig.h"
#include "support/test_directory.h"

namespace {

// The program bodies take no arguments and return nothing to the test, so they leave the times
// they saw here, to be read once RunMachine is back.
pc::MachineTime timeOfQ = 0;
pc::MachineTime lastPoll = 0;

// The tests share one process, so the counters and latches of the capture tick are set back to
// zero here; otherwise a run would start from where the last one stopped.
void InstallCapture() {
    testing_support::InstallCapture();
    tickDividerCount = 0;
    startArmed = startRunCount = lineSyncLatch = skipCount = 0;
}

// Captures until Q, polling like the receiver's main loop.
void PollUntilQ() {
    InstallCapture();
    for (;;) {
        // With no key waiting, kbhit() is what lets machine time move on. getch() is called only
        // for a waiting key, so it cannot block and end the run with code 3; keys other than q are
        // read and dropped.
        if (kbhit() && getch() == 'q') {
            timeOfQ = pc::machineTime();
            return;
        }
    }
}

void ReadKeysForever() {
    for (;;) {
        getch();
    }
}

void PollForever() {
    InstallCapture();
    for (;;) {
        kbhit();
        // The loop has no exit of its own, so the value left here is the time of the last poll
        // before the host ended the run.
        lastPoll = pc::machineTime();
    }
}

class ScriptedRun : public testing::Test {
protected:
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove(scriptFile_, ignored);
    }
    std::string Script(const std::string& text) {
        scriptFile_ = testing_support::TestScratchPath("sstv-vclock");
        // The stream is a temporary and closes at the end of the statement, so the script is
        // complete on disk before the run opens it.
        std::ofstream(scriptFile_) << text;
        return "lines:" + scriptFile_.string();
    }
    host::HostOptions Options(const std::string& input, const std::string& keys) {
        host::HostOptions o;
        o.time = host::TimeMode::Virtual;
        o.display = host::DisplayMode::None;
        o.input = input;
        o.keys = keys;
        return o;
    }

private:
    std::filesystem::path scriptFile_;
};

TEST_F(ScriptedRun, CaptureFollowsTheLineScriptAndEndKeysComeHalfASecondAfterTheInput) {
    const std::string input = Script("31 1 1 0\n129 0 0 7\n3 1 0 0\n7 0 0 0\n129 0 0 2\n");
    EXPECT_EQ(host::RunMachine(Options(input, "@end q"), &PollUntilQ), 0);
    EXPECT_GE(captureLineIndex, 2) << "idle input after the end still fills lines";
    // The two script lines of 129 ticks fill elements 0 to 128, so the first and last element show
    // that the line is neither shifted nor cut short.
    EXPECT_EQ(LineBuffer(0)[0], 7);
    EXPECT_EQ(LineBuffer(0)[128], 7);
    EXPECT_EQ(LineBuffer(1)[128], 2);
    // The first number of each script line is its length in ticks: 299 in all, 300 with the tick
    // before the source starts. At 524 timer counts a tick, q is due half a second after that,
    // give or take one tick.
    const double ticksOfInput = 31 + 129 + 3 + 7 + 129;
    // The source starts with the first capture tick, one tick period after the divisor.
    const double endSeconds = (ticksOfInput + 1) * 524 / pc::kTimerInputHz;
    EXPECT_NEAR(pc::secondsFromMachineTime(timeOfQ), endSeconds + 0.5, 524 / pc::kTimerInputHz);
}

TEST_F(ScriptedRun, ABlockingReadWithNoScriptedKeyLeftEndsTheRunWithCode3) {
    testing::internal::CaptureStderr();
    // Two reads use up a and b; the third finds nothing that could ever wake it, which is code 3
    // and not a hang.
    EXPECT_EQ(host::RunMachine(Options(Script("10 0 0 0\n"), "a b"), &ReadKeysForever), 3);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("key script"), std::string::npos);
}

TEST_F(ScriptedRun, APollingRunEndsTenSecondsAfterTheInputOnceTheScriptIsUsedUp) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(host::RunMachine(Options(Script("100 0 0 0\n"), ""), &PollForever), 3);
    // GoogleTest allows one capture of standard error at a time, so it has to be closed here
    // although the text is not looked at.
    testing::internal::GetCapturedStderr();
    EXPECT_NEAR(pc::secondsFromMachineTime(lastPoll), 10.0 + 101 * 524 / pc::kTimerInputHz, 0.01);
}

TEST_F(ScriptedRun, BadInputsAndScriptsEndBeforeTheMachineStarts) {
    testing::internal::CaptureStderr();
    // Code 2 tells bad arguments from the 3 of a run that was started and then cut off.
    EXPECT_EQ(host::RunMachine(Options(Script("1 0 0 0\n2 0 0 99\n"), ""), &PollForever), 2);
    EXPECT_EQ(host::RunMachine(Options(Script("1 0 0 0\n"), "{Nope}"), &PollForever), 2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("line 2"), std::string::npos) << err;
    EXPECT_NE(err.find("{Nope}"), std::string::npos) << err;
}

TEST(VirtualClock, KeyTestWithNoKeyRunsTheNextTimerInterrupt) {
    host::KeyFeeder keys({});
    struct NoInput : radio::InputProgress {
        bool started() const override { return false; }
        std::optional<pc::MachineTime> endedAt() const override { return std::nullopt; }
    } input;
    host::VirtualClock clock(keys, input, false);
    pc::MachineSetup setup;
    setup.clock = &clock;
    pc::powerOn(setup);
    EXPECT_FALSE(kbhit());
    // One poll moves time by a full period of the timer's power-on divisor, 65536 counts, and the
    // BIOS tick count goes from 0 to 1.
    EXPECT_EQ(pc::machineTime(), 65536u);
    EXPECT_EQ(peekl(kBiosDataSegment, kBiosTickCount), 1u);
    // The machine was given a pointer to the local clock, so it is powered on with a default setup
    // before that clock goes out of scope.
    pc::powerOn(pc::MachineSetup{});
}

// An input whose end is first seen at one time and then, as its time origin moves on, later.
struct EndMovingLater : radio::InputProgress {
    pc::MachineTime firstEnd = 0;
    pc::MachineTime laterEnd = 0;
    // Counts the questions from within the const endedAt(); the first one alone is answered with
    // the earlier end.
    mutable int asked = 0;
    bool started() const override { return true; }
    std::optional<pc::MachineTime> endedAt() const override {
        ++asked;
        return asked == 1 ? firstEnd : laterEnd;
    }
};

// The end moves from 1.0 s to 1.3 s, so q is due at 1.8 s; a clock that kept the first answer
// would deliver it at 1.5 s. At about 18.2 ticks a second that takes some 33 ticks, so fewer than
// 16 questions are allowed.
TEST(VirtualClock, AKeyBehindTheInputEndComesAfterTheLatestEndAndTheEndIsNotAskedEveryTick) {
    host::KeyFeeder keys(host::ParseKeyScript("@end q"));
    EndMovingLater input;
    input.firstEnd = pc::machineTimeFromSeconds(1.0);
    input.laterEnd = pc::machineTimeFromSeconds(1.3);
    host::VirtualClock clock(keys, input, false);
    pc::MachineSetup setup;
    setup.clock = &clock;
    pc::powerOn(setup);
    int ticks = 0;
    // The limit of 1000 ticks turns a key that never comes into a failed check instead of an
    // endless loop.
    while (!pc::keyWaiting() && ticks < 1000) {
        clock.step();
        ++ticks;
    }
    const pc::MachineTime due = input.laterEnd + pc::machineTimeFromSeconds(0.5);
    EXPECT_GE(clock.now(), due);
    EXPECT_LT(clock.now(), due + pc::timerPeriod());
    // Asked at the start and then only from the end first seen on, not at every tick.
    EXPECT_LT(input.asked, ticks / 2);
    pc::powerOn(pc::MachineSetup{});
}

}  // namespace

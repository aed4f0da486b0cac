// A scripted run's end, polled at every tick: what it waits for can change only when the input
// starts or keys are released, and it must notice both.
#include "host/scripted_run_end.h"

#include <gtest/gtest.h>

#include "host/run_stopped.h"
#include "radio/signal_source.h"

namespace {

struct SettableInput : radio::InputProgress {
    bool hasStarted = false;
    std::optional<pc::MachineTime> end;
    bool started() const override { return hasStarted; }
    std::optional<pc::MachineTime> endedAt() const override { return end; }
};

// Polls at every tick from `from` for `seconds` of machine time; the time at which the run was
// stopped, if it was.
std::optional<pc::MachineTime> PollFor(host::ScriptedRunEnd& end, pc::MachineTime from,
                                       double seconds) {
    const pc::MachineTime until = from + pc::machineTimeFromSeconds(seconds);
    for (pc::MachineTime t = from; t <= until; t += radio::kCaptureTickCycles) {
        try {
            end.polled(t);
        } catch (const host::RunStopped& stopped) {
            EXPECT_EQ(stopped.exitCode, host::kScriptEndedExitCode);
            return t;
        }
    }
    return std::nullopt;
}

TEST(ScriptedRunEnd, KeysBehindTheInputEndKeepTheRunGoingUntilTheyAreReleased) {
    pc::powerOn(pc::MachineSetup{});  // a text screen
    host::KeyFeeder keys(host::ParseKeyScript("@end q"));
    keys.release(0, std::nullopt);  // as a run starts
    SettableInput input;
    host::ScriptedRunEnd end(keys, input, true);
    EXPECT_TRUE(PollFor(end, 0, 0.1)) << "a prompt before the input started waits for nothing";

    input.hasStarted = true;
    input.end = pc::machineTimeFromSeconds(5);
    EXPECT_FALSE(PollFor(end, 0, 20)) << "the key behind the input's end is still to come";

    const pc::MachineTime released = *input.end + pc::machineTimeFromSeconds(0.5);
    keys.release(released, input.end);
    ASSERT_TRUE(keys.usedUp());
    const std::optional<pc::MachineTime> stopped = PollFor(end, released, 11);
    ASSERT_TRUE(stopped) << "once the script is used up, the run ends 10 s after the input";
    EXPECT_GE(*stopped, released + pc::machineTimeFromSeconds(host::kQuietEndSeconds));
    EXPECT_LT(*stopped, released + pc::machineTimeFromSeconds(host::kQuietEndSeconds) +
                            radio::kCaptureTickCycles);
    pc::powerOn(pc::MachineSetup{});  // the typed q is not left in the buffer
}

}  // namespace

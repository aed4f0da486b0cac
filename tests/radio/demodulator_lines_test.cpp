#include "radio/demodulator_lines.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ports.h"

namespace radio {
namespace {

// Notes the source times it is asked for.
class RecordingSource : public SignalSource {
public:
    DemodulatorOutputs outputsAt(pc::MachineTime t) override {
        asked.push_back(t);
        return {};
    }
    std::optional<pc::MachineTime> endTime() const override { return std::nullopt; }
    std::vector<pc::MachineTime> asked;
};

// The ticks of a timer restarted between two ticks fall a fraction of a tick into the source's
// time; the source is asked at whole ticks all the same, as in virtual time.
TEST(DemodulatorLines, ASourceIsReadAtWholeTicksAfterTheTimerIsRestartedBetweenTwo) {
    RecordingSource source;
    DemodulatorLines lines(source);
    constexpr pc::MachineTime kStart = 10000;
    constexpr pc::MachineTime kTick = kCaptureTickCycles;
    constexpr pc::MachineTime kRestart = kStart + 2 * kTick + 100;  // the old count's third tick
    const std::vector<pc::MachineTime> readAt = {kStart, kStart + kTick, kStart + 2 * kTick,
                                                 kRestart + kTick, kRestart + 2 * kTick};
    for (const pc::MachineTime t : readAt) {
        lines.status(kModemControlAllOff, t);
        lines.status(kModemControlRts, t);  // the level, at the same time: asked once
    }
    EXPECT_EQ(source.asked,
              (std::vector<pc::MachineTime>{0, kTick, 2 * kTick, 3 * kTick, 4 * kTick}));
    EXPECT_EQ(lines.origin(), kStart + 100);
}

}  // namespace
}  // namespace radio

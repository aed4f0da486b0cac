#include "radio/demodulator_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/ports.h"
#include "radio/demodulator.h"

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

// Outputs that are a function of source time: the level counts whole ticks, sync is on at every
// third. Serves runs of at most `most` ticks, and notes each call's time and count.
class RunSource : public SignalSource {
public:
    explicit RunSource(std::size_t most) : most_(most) {}
    static DemodulatorOutputs at(pc::MachineTime t) {
        const pc::MachineTime tick = t / kCaptureTickCycles;
        return {static_cast<uint8_t>(tick % 3 == 0 ? 1 : 0), static_cast<uint8_t>(tick % 5 == 0),
                static_cast<uint8_t>(tick % 16)};
    }
    DemodulatorOutputs outputsAt(pc::MachineTime t) override { return at(t); }
    std::size_t outputsOnTicks(pc::MachineTime t, uint32_t step, std::size_t count,
                               uint8_t* packed) override {
        asked.push_back({t, count});
        const std::size_t given = std::min(count, most_);
        for (std::size_t k = 0; k < given; ++k) {
            packed[k] = PackOutputs(at(t + k * step));
        }
        return given;
    }
    std::optional<pc::MachineTime> endTime() const override { return std::nullopt; }
    struct Call {
        pc::MachineTime t;
        std::size_t count;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> asked;

private:
    std::size_t most_;
};

uint8_t StatusOf(DemodulatorOutputs o, bool rts) {
    if (rts) {
        return static_cast<uint8_t>(o.level << 4);
    }
    return static_cast<uint8_t>((o.sync ? 0 : kModemStatusCts) | (o.start ? 0 : kModemStatusDsr) |
                                kModemStatusRi | kModemStatusDcd);
}

// Ticks one after another are read ahead of the source in runs, as far as it gives them, each
// tick's register reading as the source has it at that tick; a restart of the timer between two
// ticks breaks the run, and the next tick is asked alone.
TEST(DemodulatorLines, RunsOfTicksAreAskedOfTheSourceAtOnceAndReadAsEachTickWould) {
    constexpr pc::MachineTime kTick = kCaptureTickCycles;
    constexpr pc::MachineTime kStart = 5000;
    for (const std::size_t most : {std::size_t{1}, std::size_t{7}, std::size_t{1000}}) {
        RunSource source(most);
        DemodulatorLines lines(source);
        // Machine time of each read, and the source's time there.
        std::vector<std::pair<pc::MachineTime, pc::MachineTime>> reads;
        for (pc::MachineTime k = 0; k < 150; ++k) {
            reads.emplace_back(kStart + k * kTick, k * kTick);
        }
        const pc::MachineTime restart = kStart + 149 * kTick + 200;
        for (pc::MachineTime k = 1; k < 10; ++k) {
            reads.emplace_back(restart + k * kTick, (149 + k) * kTick);
        }
        for (const auto& [t, sourceTime] : reads) {
            const DemodulatorOutputs want = RunSource::at(sourceTime);
            // Read as a tick reads it: RTS off, then on.
            ASSERT_EQ(lines.status(kModemControlAllOff, t), StatusOf(want, false)) << t;
            ASSERT_EQ(lines.status(kModemControlRts, t), StatusOf(want, true)) << t;
            ASSERT_EQ(lines.sourceTimeOfLastRead(), sourceTime);
        }
        EXPECT_EQ(lines.origin(), kStart + 200);
        // Asked: the first tick alone, then runs from the tick after each run's last, and the
        // tick after the restart alone again.
        const std::size_t run = std::min(most, pc::ModemLines::kHeldTicks);
        std::vector<RunSource::Call> want = {{0, 1}};
        for (pc::MachineTime k = 1; k < 150; k += run) {
            want.push_back({k * kTick, pc::ModemLines::kHeldTicks});
        }
        want.push_back({150 * kTick, 1});
        for (pc::MachineTime k = 151; k < 159; k += run) {
            want.push_back({k * kTick, pc::ModemLines::kHeldTicks});
        }
        EXPECT_EQ(source.asked, want) << most;
    }
}

}  // namespace
}  // namespace radio

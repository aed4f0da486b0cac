#include "radio/tick_runs.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "radio/ideal_source.h"
#include "radio/line_script.h"
#include "radio/test_picture.h"

namespace radio {
namespace {

// A source of source time alone gives whole runs, each tick as its own read gives it, also where
// a run starts before the end of the one before it (the timer restarted between two ticks).
TEST(TickRuns, SourcesOfSourceTimeAloneGiveWholeRunsAsEachTickWould) {
    std::string script;
    for (int line = 0; line < 300; ++line) {
        script += std::to_string(1 + line % 4) + ' ' + std::to_string(line % 3 == 0) + ' ' +
                  std::to_string(line % 7 == 0) + ' ' + std::to_string(line % 16) + '\n';
    }
    // Each source twice: one to read in runs, one to read tick by tick.
    std::array<std::unique_ptr<SignalSource>, 4> sources = {
        ParseLineScript(script, "runs"), ParseLineScript(script, "ticks"),
        std::make_unique<IdealSource>(TestPictureTransmission(0)),
        std::make_unique<IdealSource>(TestPictureTransmission(0))};
    constexpr std::size_t kRun = 64;
    for (std::size_t s = 0; s < sources.size(); s += 2) {
        SignalSource& runs = *sources[s];
        SignalSource& ticks = *sources[s + 1];
        const pc::MachineTime end = *runs.endTime() + 10 * kCaptureTickCycles;
        for (pc::MachineTime t = 300; t < end; t += (kRun - 5) * kCaptureTickCycles) {
            std::array<uint8_t, kRun> packed{};
            ASSERT_EQ(runs.outputsOnTicks(t, kCaptureTickCycles, kRun, packed.data()), kRun);
            for (std::size_t k = 0; k < kRun; ++k) {
                ASSERT_EQ(packed[k], PackOutputs(ticks.outputsAt(t + k * kCaptureTickCycles)))
                    << s << " " << t << "+" << k;
            }
        }
    }
}

}  // namespace
}  // namespace radio

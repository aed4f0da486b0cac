// One capture tick that stores a sample, through the virtual ports and the demodulator lines.
#include <benchmark/benchmark.h>

#include <string>

#include "capture/capture_state.h"
#include "capture/capture_tick.h"
#include "platform/machine.h"
#include "support/capture_rig.h"

namespace {

void BM_CaptureTickStoringSample(benchmark::State& state) {
    // A long run of video without syncs: every tick stores a sample.
    testing_support::CaptureRig rig("40 0 1 0\n100000000 0 0 9\n");
    rig.ticks(100);
    for (auto _ : state) {
        pc::runNextTimerInterrupt();  // as virtual time raises each tick
    }
    benchmark::DoNotOptimize(captureLineIndex);
}
BENCHMARK(BM_CaptureTickStoringSample);

}  // namespace

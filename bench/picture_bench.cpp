// A whole 96-second colour picture (mode X) from a line script through the receiver in virtual
// time; the counter is how many times faster than real time it runs.
#include <benchmark/benchmark.h>

#include <vector>

#include "support/receiver_run.h"

namespace {

constexpr double kModeXSeconds = 96.0;

void BM_PictureModeXInVirtualTime(benchmark::State& state) {
    std::vector<std::vector<uint8_t>> sent(768, std::vector<uint8_t>(257));
    for (std::size_t line = 0; line < sent.size(); ++line) {
        for (std::size_t p = 0; p < sent[line].size(); ++p) {
            sent[line][p] = static_cast<uint8_t>((line + p / 3) % 16);
        }
    }
    testing_support::ReceiverRun run(testing_support::Configuration{});
    const std::string input = run.LineInput(testing_support::PictureLineScript(sent));
    for (auto _ : state) {
        if (run.Run(input, "{Enter} x @end q") != 0) {
            state.SkipWithError("the receiver did not end in order");
        }
    }
    state.counters["times_real_time"] = benchmark::Counter(
        kModeXSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PictureModeXInVirtualTime)->Unit(benchmark::kMillisecond);

}  // namespace

// The host's and the virtual PC's cost per timer tick in virtual time: a program that captures
// and polls the keyboard like the receiver's main loop, fed by a line script, with the picture
// collector and the key script's end watching as in `sstv decode`. The counter ns_per_tick is
// the run's CPU time over the ticks it took, the capture tick and the line script included.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/run_machine.h"
#include "platform/console.h"
#include "platform/interrupts.h"
#include "support/capture_rig.h"

namespace {

constexpr int kTicks = 200000;
uint64_t ticksRun = 0;

void PollUntilQ() {
    testing_support::InstallCapture();
    while (!(kbhit() && getch() == 'q')) {
    }
    ticksRun = pc::timerInterruptsDelivered();
}

// CPU time, not wall time: on a shared machine the run may wait for a core.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_VirtualTimeTick(benchmark::State& state) {
    const std::filesystem::path script = std::filesystem::temp_directory_path() /
                                         ("sstv-tick-bench-" + std::to_string(getpid()) + ".lines");
    std::ofstream(script) << kTicks << " 0 0 9\n";
    host::HostOptions options;
    options.time = host::TimeMode::Virtual;
    options.display = host::DisplayMode::None;
    options.input = "lines:" + script.string();
    options.keys = "@end q";
    uint64_t ticks = 0;
    double seconds = 0;
    for (auto _ : state) {
        host::RunObserver observer;
        observer.picture = [](const host::ReceivedPicture&) {};
        const double start = ThreadCpuSeconds();
        benchmark::DoNotOptimize(host::RunMachine(options, &PollUntilQ, &observer));
        seconds += ThreadCpuSeconds() - start;
        ticks += ticksRun;
    }
    std::error_code ignored;
    std::filesystem::remove(script, ignored);
    state.counters["ns_per_tick"] = seconds * 1e9 / static_cast<double>(ticks);
}
BENCHMARK(BM_VirtualTimeTick)->Unit(benchmark::kMillisecond);

}  // namespace

// Whole `sstv decode` processes, start to end, beside the minimal sound-file FM discriminator:
// a 96 s mode X recording and an 8 s mode L one, alone and 8 at once. Counters: how many times
// faster than real time by the wall clock, the processes' CPU against the wall clock, and each
// process's speed when 8 run at once.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "radio/round_trip.h"
#include "radio/wav_writer.h"
#include "support/child_process.h"

namespace {

constexpr int kRate = 11025;

struct Recording {
    std::filesystem::path directory;
    std::string wav;
    double seconds = 0;
    ~Recording() {
        std::error_code ignored;
        if (!directory.empty()) {
            std::filesystem::remove_all(directory, ignored);
        }
    }
};

const Recording& RecordingOf(int mode) {
    static Recording recordings[kModeCount];
    Recording& r = recordings[mode];
    if (r.wav.empty()) {
        r.directory =
            std::filesystem::temp_directory_path() /
            ("sstv-process-bench-" + std::to_string(getpid()) + "-" + std::to_string(mode));
        std::filesystem::create_directories(r.directory);
        r.wav = (r.directory / "in.wav").string();
        const radio::Transmission tx = testing_support::SmoothTransmission(
            mode, kModeTable[static_cast<std::size_t>(mode)].sentLines);
        const std::vector<float> audio = testing_support::Receive(tx, kRate, {});
        radio::WriteWav16(r.wav, audio, kRate);
        r.seconds = static_cast<double>(audio.size()) / kRate;
    }
    return r;
}

double ChildrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::vector<std::string> Command(bool minimal, const Recording& r, int copy) {
    if (minimal) {
        return {SSTV_MINIMAL_FM_BINARY, r.wav};
    }
    return {SSTV_BINARY, "decode", r.wav,
            (r.directory / ("out" + std::to_string(copy) + ".png")).string()};
}

// state.range(0): the mode; range(1): 1 for the minimal discriminator; range(2): processes at once.
void BM_DecodeProcess(benchmark::State& state) {
    const Recording& r = RecordingOf(static_cast<int>(state.range(0)));
    const bool minimal = state.range(1) != 0;
    const int copies = static_cast<int>(state.range(2));
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    double wall = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double cpuBefore = ChildrenCpuSeconds();
        const auto begin = std::chrono::steady_clock::now();
        std::vector<pid_t> pids;
        for (int c = 0; c < copies; ++c) {
            pids.push_back(
                testing_support::Spawn(Command(minimal, r, c), {}, {}, {-1, -1, devNull}));
        }
        for (const pid_t pid : pids) {
            if (testing_support::WaitFor(pid, std::chrono::seconds(60)) != std::optional<int>(0)) {
                state.SkipWithError("the process failed");
            }
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(seconds);
        wall += seconds;
        cpu += ChildrenCpuSeconds() - cpuBefore;
    }
    ::close(devNull);
    const double iterations = static_cast<double>(state.iterations());
    state.counters["times_real_time_each"] = r.seconds * iterations / wall;
    state.counters["cpu_per_wall"] = cpu / wall / copies;
}
BENCHMARK(BM_DecodeProcess)
    ->ArgNames({"mode", "minimal", "at_once"})
    ->Args({5, 0, 1})
    ->Args({5, 1, 1})
    ->Args({0, 0, 1})
    ->Args({0, 1, 1})
    ->Args({5, 0, 8})
    ->Args({5, 1, 8})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

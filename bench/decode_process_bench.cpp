// Whole `sstv decode` processes, start to end, beside the minimal sound-file FM discriminator:
// a 96 s mode X recording and an 8 s mode L one, alone and 8 at once, each process on a core of
// its own (or free to use any). Counters: how many times faster than real time by the wall clock,
// the wall time, the processes' CPU against the wall clock, and each process's speed when 8 run
// at once as a share of its speed alone; each beside its goal (goal_...). And the floor under
// every process, on one core: `sstv --version`, the start-up and the end alone.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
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

// The cores this benchmark may use, from the last: the first core of a machine takes more of its
// interrupts and house-keeping, which a pinned process would be timed with.
std::vector<int> AllowedCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    std::vector<int> cores;
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (CPU_ISSET(c, &set)) {
            cores.push_back(c);
        }
    }
    std::ranges::reverse(cores);
    return cores;
}

// Spawns with this thread pinned to the core (when one is given), so that the child inherits it.
pid_t SpawnOn(const std::vector<std::string>& command, std::optional<int> core, int out) {
    cpu_set_t before;
    sched_getaffinity(0, sizeof before, &before);
    if (core) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(*core, &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    const pid_t pid = testing_support::Spawn(command, {}, {}, {-1, -1, out});
    sched_setaffinity(0, sizeof before, &before);
    return pid;
}

struct Timing {
    double wall = 0;
    double cpu = 0;
    bool failed = false;
};

// One round: `copies` processes at once, the k-th on the k-th allowed core when pinned.
Timing RunRound(bool minimal, const Recording& r, int copies, bool pinned, int devNull) {
    static const std::vector<int> cores = AllowedCores();
    Timing timing;
    const double cpuBefore = ChildrenCpuSeconds();
    const auto begin = std::chrono::steady_clock::now();
    std::vector<pid_t> pids;
    for (int c = 0; c < copies; ++c) {
        const std::optional<int> core =
            pinned ? std::optional<int>(cores[static_cast<std::size_t>(c) % cores.size()])
                   : std::nullopt;
        pids.push_back(SpawnOn(Command(minimal, r, c), core, devNull));
    }
    for (const pid_t pid : pids) {
        if (testing_support::WaitFor(pid, std::chrono::seconds(60)) != std::optional<int>(0)) {
            timing.failed = true;
        }
    }
    timing.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    timing.cpu = ChildrenCpuSeconds() - cpuBefore;
    return timing;
}

// The goals that this project set for the decode process.
constexpr double kGoalTimesRealTime = 4000;      // the 96 s mode X recording, on one core
constexpr double kGoalCpuPerWall = 1.1;          // at most
constexpr double kGoalShortWallSeconds = 0.010;  // the 8 s mode L recording, at most
constexpr double kGoalShareAtOnce = 0.8;         // of its speed alone, with 8 at once, at least

// state.range(0): the mode; range(1): 1 for the minimal discriminator; range(2): processes at
// once; range(3): 1 to pin each process to a core of its own.
void BM_DecodeProcess(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    const Recording& r = RecordingOf(mode);
    const bool minimal = state.range(1) != 0;
    const int copies = static_cast<int>(state.range(2));
    const bool pinned = state.range(3) != 0;
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // With several at once, the speed of one alone, for the share.
    double aloneWall = 0;
    constexpr int kAloneRounds = 3;
    for (int i = 0; copies > 1 && i < kAloneRounds; ++i) {
        aloneWall += RunRound(minimal, r, 1, pinned, devNull).wall;
    }
    double wall = 0;
    double cpu = 0;
    for (auto _ : state) {
        const Timing timing = RunRound(minimal, r, copies, pinned, devNull);
        if (timing.failed) {
            state.SkipWithError("the process failed");
        }
        state.SetIterationTime(timing.wall);
        wall += timing.wall;
        cpu += timing.cpu;
    }
    ::close(devNull);
    const double iterations = static_cast<double>(state.iterations());
    state.counters["times_real_time_each"] = r.seconds * iterations / wall;
    state.counters["wall_ms"] = wall / iterations * 1000;
    state.counters["cpu_per_wall"] = cpu / wall / copies;
    if (minimal) {
        return;
    }
    if (!pinned) {
        // Pinned, a process cannot use more than its core.
        state.counters["goal_cpu_per_wall_at_most"] = kGoalCpuPerWall;
    } else if (copies > 1) {
        state.counters["share_of_alone"] = (aloneWall / kAloneRounds) / (wall / iterations);
        state.counters["goal_share_at_least"] = kGoalShareAtOnce;
    } else if (mode == 0) {
        state.counters["goal_wall_ms_at_most"] = kGoalShortWallSeconds * 1000;
    } else {
        state.counters["goal_times_real_time_at_least"] = kGoalTimesRealTime;
    }
}
BENCHMARK(BM_DecodeProcess)
    ->ArgNames({"mode", "minimal", "at_once", "pinned"})
    ->Args({5, 0, 1, 1})
    ->Args({5, 1, 1, 1})
    ->Args({5, 0, 1, 0})
    ->Args({0, 0, 1, 1})
    ->Args({0, 1, 1, 1})
    ->Args({5, 0, 8, 1})
    ->Args({5, 1, 8, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_VersionProcess(benchmark::State& state) {
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int core = AllowedCores().front();
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        const pid_t pid = SpawnOn({SSTV_BINARY, "--version"}, core, devNull);
        if (testing_support::WaitFor(pid, std::chrono::seconds(10)) != std::optional<int>(0)) {
            state.SkipWithError("the process failed");
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    ::close(devNull);
}
BENCHMARK(BM_VersionProcess)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

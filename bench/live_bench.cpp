// The real-time clock at work, each figure over 10 s of real time: the CPU that receiving costs
// (the demo, and a picture from a PCM pipe as arecord would feed it; headless, and in a window
// when a display is reachable), and the capture-rate ticks themselves: their rate against
// 1,193,181.6 / 524 Hz and how late each ran after its scheduled time (median and 99th
// percentile). The CPU is this process's (all its threads) per second of wall time; the pipe's
// writer is a child of its own and not counted. Run with `make bench-live`.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include "host/display.h"
#include "host/key_script.h"
#include "host/options.h"
#include "host/realtime_clock.h"
#include "host/run_machine.h"
#include "platform/console.h"
#include "platform/interrupts.h"
#include "platform/machine.h"
#include "platform/ports.h"
#include "radio/demodulator_lines.h"
#include "radio/test_picture.h"
#include "radio/transmission_audio.h"
#include "support/receiver_run.h"
#include "ui/main_program.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kSeconds = 10.0;
constexpr uint16_t kCaptureDivisor = 524;

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](timeval t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void Receive(benchmark::State& state, host::DisplayMode display, const std::string& input,
             const std::string& modeKey) {
    if (display == host::DisplayMode::Window && !host::DisplayReachable()) {
        state.SkipWithError("no display reachable (set DISPLAY, e.g. to an Xvfb server)");
        return;
    }
    testing_support::ReceiverRun run(testing_support::Configuration{});
    host::HostOptions options;
    options.time = host::TimeMode::Real;
    options.display = display;
    options.input = input;
    options.keys = "{Enter} " + modeKey + " @" + std::to_string(kSeconds) + " q";
    options.directory = run.directory().string();
    options.quiet = true;
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const double cpuBefore = CpuSeconds();
        const Clock::time_point start = Clock::now();
        host::RunMachine(options, &MainProgram);
        wall = std::chrono::duration<double>(Clock::now() - start).count();
        cpu = CpuSeconds() - cpuBefore;
        state.SetIterationTime(wall);
    }
    state.counters["cpu_percent_of_a_core"] = 100.0 * cpu / wall;
    state.counters["ticks_per_second"] = static_cast<double>(pc::timerInterruptsDelivered()) / wall;
}

void BM_LiveDemoCpuHeadless(benchmark::State& state) {
    Receive(state, host::DisplayMode::None, "demo", "");
}
BENCHMARK(BM_LiveDemoCpuHeadless)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_LiveDemoCpuWindow(benchmark::State& state) {
    Receive(state, host::DisplayMode::Window, "demo", "");
}
BENCHMARK(BM_LiveDemoCpuWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// A child that writes the test picture in mode C into a pipe at the pace of a sound card, 20 ms
// at a time, for a little longer than the run; the pipe's reading end is returned.
constexpr int kPipeRate = 11025;
constexpr long kPipeChunkNanos = 20000000;

struct PipeWriter {
    int readEnd = -1;
    pid_t child = -1;
};

PipeWriter StartPipeWriter() {
    constexpr int kModeC = 3;
    radio::TransmissionAudio audio(radio::TestPictureTransmission(kModeC), kPipeRate, 0.5,
                                   std::nullopt);
    std::vector<float> samples(static_cast<std::size_t>((kSeconds + 2) * kPipeRate));
    samples.resize(audio.read(samples.data(), samples.size()), 0.0f);
    samples.resize(static_cast<std::size_t>((kSeconds + 2) * kPipeRate), 0.0f);
    std::vector<int16_t> pcm;
    for (const float s : samples) {
        pcm.push_back(static_cast<int16_t>(s * 32000));
    }
    int fds[2];
    if (pipe(fds) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const std::size_t chunk =
            kPipeRate * static_cast<std::size_t>(kPipeChunkNanos) / 1000000000;
        timespec next{};
        clock_gettime(CLOCK_MONOTONIC, &next);
        for (std::size_t at = 0; at < pcm.size(); at += chunk) {
            const std::size_t count = std::min(chunk, pcm.size() - at);
            if (write(fds[1], pcm.data() + at, count * sizeof(int16_t)) < 0) {
                break;
            }
            next.tv_nsec += kPipeChunkNanos;
            if (next.tv_nsec >= 1000000000) {
                next.tv_nsec -= 1000000000;
                ++next.tv_sec;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        }
        _exit(0);
    }
    close(fds[1]);
    return {fds[0], child};
}

void ReceiveFromAPipe(benchmark::State& state, host::DisplayMode display) {
    const PipeWriter writer = StartPipeWriter();
    if (writer.child < 0) {
        state.SkipWithError("cannot start the pipe's writer");
        return;
    }
    Receive(state, display, "pcm:/dev/fd/" + std::to_string(writer.readEnd), "c");
    close(writer.readEnd);
    int status = 0;
    waitpid(writer.child, &status, 0);
}

void BM_LivePcmPipeCpuHeadless(benchmark::State& state) {
    ReceiveFromAPipe(state, host::DisplayMode::None);
}
BENCHMARK(BM_LivePcmPipeCpuHeadless)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_LivePcmPipeCpuWindow(benchmark::State& state) {
    ReceiveFromAPipe(state, host::DisplayMode::Window);
}
BENCHMARK(BM_LivePcmPipeCpuWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The receiver's main loop with nothing to receive polls the keyboard without end; each poll
// that finds no key waits for the next tick, so the loop costs little. Goal: under 10 % of a
// core, in real time headless, and at the banner in virtual time in a window.
constexpr double kIdleGoalPercent = 10.0;

void RecordGoal(benchmark::State& state, double goalPercent) {
    const double percent = state.counters["cpu_percent_of_a_core"].value;
    state.counters["goal_percent_at_most"] = goalPercent;
    state.counters["goal_met"] = percent <= goalPercent ? 1 : 0;
}

void BM_LiveIdleMainLoopCpu(benchmark::State& state) {
    Receive(state, host::DisplayMode::None, "pcm:/dev/null", "");
    RecordGoal(state, kIdleGoalPercent);
}
BENCHMARK(BM_LiveIdleMainLoopCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The banner in virtual time in a window, with no scripted key to come: the run waits for the
// window's events. Ended by SIGTERM after the measured time.
void BM_LiveBannerCpuVirtualWindow(benchmark::State& state) {
    if (!host::DisplayReachable()) {
        state.SkipWithError("no display reachable (set DISPLAY, e.g. to an Xvfb server)");
        return;
    }
    testing_support::ReceiverRun run(testing_support::Configuration{});
    host::HostOptions options;
    options.time = host::TimeMode::Virtual;
    options.display = host::DisplayMode::Window;
    options.input = run.LineInput("1 0 0 0\n");
    options.directory = run.directory().string();
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        std::thread stopper([] {
            std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
            kill(getpid(), SIGTERM);
        });
        const double cpuBefore = CpuSeconds();
        const Clock::time_point start = Clock::now();
        host::RunMachine(options, &MainProgram);
        wall = std::chrono::duration<double>(Clock::now() - start).count();
        cpu = CpuSeconds() - cpuBefore;
        stopper.join();
        state.SetIterationTime(wall);
    }
    state.counters["cpu_percent_of_a_core"] = 100.0 * cpu / wall;
    RecordGoal(state, kIdleGoalPercent);
}
BENCHMARK(BM_LiveBannerCpuVirtualWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The tick probe: each capture-rate tick notes how far machine time had got when it ran.
host::RealtimeClock* probeClock = nullptr;
std::vector<pc::MachineTime> lateness;
pc::MachineTime probeFrom = 0;
Clock::time_point firstTick;
Clock::time_point lastTick;

void ProbeTick() {
    const pc::MachineTime scheduled = pc::machineTime();
    if (scheduled >= probeFrom && lateness.size() < lateness.capacity()) {
        lateness.push_back(probeClock->now() - scheduled);  // within capacity: no allocation
        lastTick = Clock::now();
        if (lateness.size() == 1) {
            firstTick = lastTick;
        }
    }
    outportb(kPicCommand, kEndOfInterrupt);
}

// Polls like the receiver's main loop while the probe takes the ticks.
void PollWithTheProbe() {
    disable();
    outportb(kPitControl, kPitChannel0RateGenerator);
    outportb(kPitChannel0, kCaptureDivisor & 0xFF);
    outportb(kPitChannel0, kCaptureDivisor >> 8);
    probeFrom = pc::nextTimerInterrupt();
    setvect(kTimerVector, &ProbeTick);
    enable();
    const auto end = Clock::now() + std::chrono::duration<double>(kSeconds);
    while (Clock::now() < end) {
        kbhit();
    }
}

struct NoInput : radio::InputProgress {
    bool started() const override { return false; }
    std::optional<pc::MachineTime> endedAt() const override { return std::nullopt; }
};

double Microseconds(pc::MachineTime cycles) {
    return pc::secondsFromMachineTime(cycles) * 1e6;
}

void BM_LiveCaptureTicks(benchmark::State& state) {
    const double expectedRate = pc::kTimerInputHz / kCaptureDivisor;
    lateness.clear();
    lateness.reserve(static_cast<std::size_t>(expectedRate * kSeconds * 1.1));
    host::KeyFeeder keys({});
    NoInput input;
    const std::unique_ptr<host::Display> display = host::OpenNoDisplay();
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const double cpuBefore = CpuSeconds();
        const Clock::time_point start = Clock::now();
        // Argument 0: a wake for every tick, as for a serial port; 1: wakes in batches.
        host::RealtimeClock clock(
            keys, input, *display, false,
            state.range(0) == 0 ? host::TimerWakes::EveryInterrupt : host::TimerWakes::InBatches);
        probeClock = &clock;
        pc::MachineSetup setup;
        setup.clock = &clock;
        pc::powerOn(setup);
        clock.start();
        PollWithTheProbe();
        clock.stop();
        pc::powerOff();
        probeClock = nullptr;
        cpu = CpuSeconds() - cpuBefore;
        wall = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(std::chrono::duration<double>(lastTick - firstTick).count());
    }
    if (lateness.size() < 2) {
        state.SkipWithError("no ticks");
        return;
    }
    const double seconds = std::chrono::duration<double>(lastTick - firstTick).count();
    const double rate = static_cast<double>(lateness.size() - 1) / seconds;
    std::vector<pc::MachineTime> sorted = lateness;
    std::sort(sorted.begin(), sorted.end());
    state.counters["ticks_per_second"] = rate;
    state.counters["rate_error_percent"] = 100.0 * (rate - expectedRate) / expectedRate;
    state.counters["late_median_us"] = Microseconds(sorted[sorted.size() / 2]);
    state.counters["late_p99_us"] = Microseconds(sorted[sorted.size() * 99 / 100]);
    state.counters["late_max_us"] = Microseconds(sorted.back());
    state.counters["cpu_percent_of_a_core"] = 100.0 * cpu / wall;
}
BENCHMARK(BM_LiveCaptureTicks)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

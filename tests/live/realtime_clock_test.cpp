// Real time: the timer signal delivers every tick once, in order, at its scheduled machine time,
// whatever the program is doing when it comes; real-time runs end as scripted runs do; Ctrl-C and
// SIGTERM end them without writing anything. No test here asserts the time of a tick.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "host/options.h"
#include "host/run_machine.h"
#include "host/signals.h"
#include "mode/picture_geometry.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/interrupts.h"
#include "platform/machine.h"
#include "platform/ports.h"
#include "support/png_file.h"
#include "support/receiver_run.h"
#include "ui/main_program.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint16_t kFastDivisor = 100;  // 84 us
constexpr uint16_t kStormDivisor = 24;  // 20 us: a storm of signals

// What the probe handler saw: how many ticks, and how many came at another time than one period
// after the one before.
uint64_t probes = 0;
uint64_t misplaced = 0;
pc::MachineTime firstProbe = 0;
pc::MachineTime lastProbe = 0;
uint16_t probeDivisor = 0;
pc::MachineTime probeFrom = 0;
std::atomic<long> foreignTicks{0};
pid_t mainThread = 0;

void ProbeTick() {
    const pc::MachineTime t = pc::machineTime();
    if (t < probeFrom) {  // a tick of the rate before, held while the probe was installed
        outportb(kPicCommand, kEndOfInterrupt);
        return;
    }
    if (probes == 0) {
        firstProbe = t;
    } else if (t - lastProbe != probeDivisor) {
        ++misplaced;
    }
    lastProbe = t;
    ++probes;
    if (static_cast<pid_t>(syscall(SYS_gettid)) != mainThread) {
        foreignTicks.fetch_add(1, std::memory_order_relaxed);
    }
    outportb(kPicCommand, kEndOfInterrupt);
}

void InstallProbe(uint16_t divisor) {
    probes = 0;
    misplaced = 0;
    probeDivisor = divisor;
    mainThread = static_cast<pid_t>(syscall(SYS_gettid));
    disable();
    outportb(kPitControl, kPitChannel0RateGenerator);
    outportb(kPitChannel0, static_cast<uint8_t>(divisor & 0xFF));
    outportb(kPitChannel0, static_cast<uint8_t>(divisor >> 8));
    probeFrom = pc::nextTimerInterrupt();
    setvect(kTimerVector, &ProbeTick);
    enable();
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

host::HostOptions RealTimeOptions(const std::string& keys) {
    host::HostOptions options;
    options.time = host::TimeMode::Real;
    options.display = host::DisplayMode::None;
    options.keys = keys;
    return options;
}

volatile unsigned spinSink = 0;
pc::MachineTime stormEnd = 0;

// Holds ticks off for a moment and lets them through again, over and over, so that signals land
// in the middle of enable()'s delivery of the held ones.
void HoldAndDeliver() {
    InstallProbe(kStormDivisor);
    const Clock::time_point start = Clock::now();
    unsigned spin = 0;
    while (SecondsSince(start) < 0.3) {
        disable();
        for (unsigned i = 0; i < spin % 64; ++i) {
            spinSink = i;
        }
        enable();
        spin = spin * 1103515245u + 12345u;
    }
    // Every tick due by now comes, however late the host is with it.
    stormEnd = pc::machineTime();
    const Clock::time_point waitStart = Clock::now();
    while (lastProbe + kStormDivisor <= stormEnd && SecondsSince(waitStart) < 5) {
        host::SleepFor(std::chrono::milliseconds(1));
    }
    halt(0);
}

TEST(RealTime, EveryTickIsDeliveredOnceInOrderWhileTheProgramHoldsThemOff) {
    ASSERT_EQ(host::RunMachine(RealTimeOptions(""), &HoldAndDeliver), 0);
    EXPECT_EQ(firstProbe, probeFrom);
    EXPECT_EQ(misplaced, 0u) << "ticks lost, repeated or out of order";
    EXPECT_GT(lastProbe + kStormDivisor, stormEnd) << "ticks that fell due never came";
    EXPECT_GT(probes, 10000u) << "a storm of ticks";
    EXPECT_EQ(foreignTicks.load(), 0);
}

// A thread of the program's own: the timer signal never runs a tick on it, blocked or not.
void PollWithAThreadBeside() {
    InstallProbe(kFastDivisor);
    std::atomic<bool> blocked{false};
    std::thread other([&] {
        const Clock::time_point start = Clock::now();
        while (SecondsSince(start) < 0.05) {
        }
        host::BlockTimerSignalInThisThread();
        sigset_t mask;
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        blocked = sigismember(&mask, host::TimerSignal()) == 1;
    });
    other.join();
    EXPECT_TRUE(blocked.load());
    halt(0);
}

TEST(RealTime, OnlyTheMainThreadRunsTicks) {
    foreignTicks = 0;
    ASSERT_EQ(host::RunMachine(RealTimeOptions(""), &PollWithAThreadBeside), 0);
    EXPECT_GT(probes, 100u);
    EXPECT_EQ(foreignTicks.load(), 0);
}

// Sleeps and polls under a storm of timer signals still last as long as asked.
void SleepUnderTicks() {
    InstallProbe(kFastDivisor);
    const auto wait = std::chrono::milliseconds(30);
    Clock::time_point start = Clock::now();
    host::SleepFor(wait);
    EXPECT_GE(Clock::now() - start, wait);
    start = Clock::now();
    EXPECT_EQ(host::PollFor(nullptr, 0, wait), 0);
    EXPECT_GE(Clock::now() - start, wait);
    EXPECT_GT(probes, 300u) << "the ticks went on meanwhile";
    EXPECT_EQ(misplaced, 0u);
    halt(0);
}

TEST(RealTime, SleepsAndPollsGoOnWithTheTimeThatRemains) {
    ASSERT_EQ(host::RunMachine(RealTimeOptions(""), &SleepUnderTicks), 0);
}

pc::MachineTime timeOfQ = 0;

void PollUntilQ() {
    InstallProbe(524);
    for (;;) {
        if (kbhit() && getch() == 'q') {
            timeOfQ = pc::machineTime();
            halt(0);
        }
    }
}

void ReadKeysForever() {
    for (;;) {
        getch();
    }
}

TEST(RealTime, ScriptedKeysComeOnTimeAndARunWithNoKeyLeftEndsByItself) {
    ASSERT_EQ(host::RunMachine(RealTimeOptions("@0.2 q"), &PollUntilQ), 0);
    EXPECT_GE(pc::secondsFromMachineTime(timeOfQ), 0.2);
    EXPECT_GT(probes, 100u) << "the capture rate ran meanwhile";

    testing::internal::CaptureStderr();
    EXPECT_EQ(host::RunMachine(RealTimeOptions("a b"), &ReadKeysForever), 3);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("key script"), std::string::npos);
}

int stopSignalToRaise = 0;

void PollThenStop() {
    pc::video().setGraphicsMode(640, 480, 16, pc::ColourOutput::Dac);  // a snapshot could be taken
    InstallProbe(524);
    for (int polls = 0;; ++polls) {
        kbhit();
        if (polls == 20) {
            raise(stopSignalToRaise);
        }
    }
}

TEST(RealTime, CtrlCAndSigtermEndTheRunWithoutWritingAnything) {
    const auto snapshot =
        std::filesystem::temp_directory_path() / ("sstv-stop-" + std::to_string(getpid()) + ".png");
    for (const int signal : {SIGINT, SIGTERM}) {
        stopSignalToRaise = signal;
        host::HostOptions options = RealTimeOptions("");
        options.snapshot = snapshot.string();
        EXPECT_EQ(host::RunMachine(options, &PollThenStop), 128 + signal);
        EXPECT_FALSE(std::filesystem::exists(snapshot)) << "signal " << signal;
        std::filesystem::remove(snapshot);
    }
}

TEST(RealTime, TheDemoIsReceivedAtTheCaptureRate) {
    testing_support::ReceiverRun run(testing_support::Configuration{});
    host::HostOptions options = RealTimeOptions("{Enter} @3 q");
    options.input = "demo";
    options.directory = run.directory().string();
    options.snapshot = (run.directory() / "live.png").string();
    const Clock::time_point start = Clock::now();
    ASSERT_EQ(host::RunMachine(options, &MainProgram), 0);
    const double perSecond =
        static_cast<double>(pc::timerInterruptsDelivered()) / SecondsSince(start);
    EXPECT_GT(perSecond, 1500);
    EXPECT_LT(perSecond, 3000);

    const testing_support::PngImage picture =
        testing_support::ReadPng(run.directory() / "live.png");
    ASSERT_EQ(picture.width, 640u);
    int rowsDrawn = 0;
    for (int y = 0; y < 479; ++y) {
        int lit = 0;
        for (int x = 0; x < 479; ++x) {
            lit += picture.at(x, y) != 0;
        }
        rowsDrawn += lit > 100;
    }
    EXPECT_GT(rowsDrawn, 40) << "rows of the demo picture were drawn in real time";
}

// Every tick samples the demodulator at its scheduled machine time, so real time receives the
// very picture that virtual time does.
TEST(RealTime, TheFirstDemoPictureIsTheOneReceivedInVirtualTime) {
    constexpr const char* kKeys = "{Enter} @9.5 q";  // the first picture is in by 9 s
    testing_support::ReceiverRun run(testing_support::Configuration{});
    ASSERT_EQ(run.Run("demo", kKeys), 0);
    const testing_support::PngImage virtualTime = run.Snapshot();
    host::HostOptions options = RealTimeOptions(kKeys);
    options.input = "demo";
    options.directory = run.directory().string();
    options.snapshot = (run.directory() / "live.png").string();
    ASSERT_EQ(host::RunMachine(options, &MainProgram), 0);
    if (speedFactor != 1.0) {
        // A host so busy that the drawing test at start took more than half a second: the
        // receiver rightly made its picture smaller.
        GTEST_SKIP() << "the speed calibration found a slow machine: " << speedFactor;
    }
    const testing_support::PngImage realTime =
        testing_support::ReadPng(run.directory() / "live.png");
    ASSERT_EQ(realTime.pixels.size(), virtualTime.pixels.size());
    int lit = 0;
    int differing = 0;
    std::size_t firstDiffering = 0;
    for (std::size_t i = 0; i < realTime.pixels.size(); ++i) {
        lit += virtualTime.pixels[i] != 0 ? 1 : 0;
        if (realTime.pixels[i] != virtualTime.pixels[i] && differing++ == 0) {
            firstDiffering = i;
        }
    }
    EXPECT_GT(lit, 479 * 479 / 2) << "the picture";
    EXPECT_EQ(differing, 0) << "from row " << firstDiffering / realTime.width;
}

}  // namespace

#include "radio/demodulated_source.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <numbers>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/signals.h"

#include "radio/capture_mimic.h"
#include "radio/round_trip.h"
#include "radio/test_picture.h"
#include "radio/transmission_audio.h"

namespace radio {
namespace {

// Samples from memory, in reads of odd sizes.
class MemoryInput : public AudioInput {
public:
    MemoryInput(std::vector<float> samples, int rate) : samples_(std::move(samples)), rate_(rate) {}
    int sampleRate() const override { return rate_; }
    std::optional<uint64_t> length() const override { return samples_.size(); }
    size_t read(float* out, size_t count) override {
        const size_t n = std::min({count, samples_.size() - at_, size_t{777}});
        std::copy_n(samples_.begin() + static_cast<long>(at_), n, out);
        at_ += n;
        return n;
    }

private:
    std::vector<float> samples_;
    int rate_;
    size_t at_ = 0;
};

// Silence without end, as fast as it is asked for: a producer whose clock outruns ours.
class EndlessInput : public AudioInput {
public:
    int sampleRate() const override { return 8000; }
    std::optional<uint64_t> length() const override { return std::nullopt; }
    size_t read(float* out, size_t count) override {
        std::fill_n(out, count, 0.0f);
        taken += count;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        return count;
    }
    std::atomic<uint64_t> taken{0};
};

// A sound card cannot wait: what it delivers beyond the buffer is given up, and counted. A pipe
// can: its reader stops while the ring is full, and nothing is given up.
TEST(DemodulatedSource, OnlyASoundCardOverruns) {
    for (const Pacing pacing : {Pacing::Live, Pacing::Piped}) {
        auto input = std::make_unique<EndlessInput>();
        const EndlessInput& endless = *input;
        DemodulatedSource source(std::move(input), {pacing});
        for (int step = 0; step < 40; ++step) {
            source.outputsAt(static_cast<pc::MachineTime>(step) * 1000);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (pacing == Pacing::Live) {
            EXPECT_GT(source.overruns(), 0u);
        } else {
            EXPECT_EQ(source.overruns(), 0u);
            // The ring (some four seconds at 8000 Hz) and no more, where a reader that never
            // waits takes millions of samples a second.
            EXPECT_LT(endless.taken.load(), 8000u * 5);
        }
    }
}

// What the demodulator makes of the audio, through to the end of its delay after it.
std::vector<uint8_t> DemodulatedDirectly(const std::vector<float>& audio, double rate) {
    Demodulator direct(rate);
    std::vector<uint8_t> outputs(audio.size() + direct.delaySamples());
    std::vector<float> padded = audio;
    padded.resize(outputs.size(), 0.0f);
    direct.process(padded.data(), padded.size(), outputs.data());
    return outputs;
}

// The pacings of a file, the pipelined one with the reader on a thread of its own and without.
std::vector<DemodulatedSourceOptions> FilePacings(std::initializer_list<Pacing> pacings) {
    std::vector<DemodulatedSourceOptions> all;
    for (const Pacing pacing : pacings) {
        DemodulatedSourceOptions options;
        options.pacing = pacing;
        all.push_back(options);
        if (pacing == Pacing::Pipelined) {
            options.readerThread = false;
            all.push_back(options);
        }
    }
    return all;
}

// Sample n of the source time axis is what the demodulator made of sample n, to the end of its
// delay after the input; then 0, 0, 0 and the end.
TEST(DemodulatedSource, DeliversTheDemodulatorsOutputsOnTheSourceTimeAxis) {
    const double rate = 11025;
    const Transmission tx = testing_support::SmoothTransmission(0, 6);
    const std::vector<float> audio = testing_support::Receive(tx, rate, {});
    const std::vector<uint8_t> expected = DemodulatedDirectly(audio, rate);

    // Demodulated as asked, or by the reader ahead of the receiver (virtual time).
    for (const DemodulatedSourceOptions& options :
         FilePacings({Pacing::OnDemand, Pacing::Pipelined})) {
        DemodulatedSource source(std::make_unique<MemoryInput>(audio, 11025), options);
        const pc::MachineTime end = *source.endTime();
        EXPECT_EQ(end, static_cast<pc::MachineTime>(std::ceil(static_cast<double>(expected.size()) /
                                                              rate * pc::kTimerInputHz)));
        for (pc::MachineTime t = 0; t < end; t += 97) {
            const auto n = static_cast<size_t>(static_cast<double>(t) * rate / pc::kTimerInputHz);
            ASSERT_EQ(PackOutputs(source.outputsAt(t)), expected[n]) << t;
        }
        EXPECT_EQ(PackOutputs(source.outputsAt(end + 1000)), 0);
        EXPECT_EQ(PackOutputs(source.outputsAt(end + 2000)), 0);
    }
}

// The figures are those of the input where the receiver reads (its outputs lag that by the
// demodulator's delay): nothing before it has read, then each level in its turn as the input goes
// from quiet to loud and back, whichever way it reads.
TEST(DemodulatedSource, FiguresAreThoseWhereTheReceiverReads) {
    const double rate = 11025;
    struct Part {
        double amplitude;
        double seconds;
    };
    const Part parts[] = {{0.001, 3}, {0.5, 3}, {0.001, 3}};
    std::vector<float> audio;
    for (const Part& part : parts) {
        for (int k = 0; k < static_cast<int>(part.seconds * rate); ++k) {
            audio.push_back(static_cast<float>(part.amplitude *
                                               std::sin(2 * std::numbers::pi * 1500 * k / rate)));
        }
    }
    // Late in each part, where the level has settled: an RMS of amplitude / sqrt 2.
    const auto dbfsAt = [&](double seconds) {
        double begin = 0;
        for (const Part& part : parts) {
            if (seconds < begin + part.seconds) {
                return 20 * std::log10(part.amplitude / std::numbers::sqrt2);
            }
            begin += part.seconds;
        }
        return 0.0;
    };
    // On, and back again by less than the shortest ring holds.
    const double times[] = {2.5, 5.5, 6.5, 5.8, 8.5};
    for (const DemodulatedSourceOptions& options :
         FilePacings({Pacing::OnDemand, Pacing::Pipelined})) {
        DemodulatedSource source(std::make_unique<MemoryInput>(audio, 11025), options);
        const SignalFigures before = source.figures();
        EXPECT_EQ(before.levelDbfs, 0);
        EXPECT_EQ(before.snrDb, 0);
        EXPECT_EQ(before.offsetHz, 0);
        EXPECT_FALSE(before.syncLocked);
        for (const double seconds : times) {
            source.outputsAt(static_cast<pc::MachineTime>(seconds * pc::kTimerInputHz));
            EXPECT_NEAR(source.figures().levelDbfs, dbfsAt(seconds), 1) << seconds << " s";
        }
    }
}

// Runs of ticks give what each tick's own read gives, to the end of the input and beyond: all of
// a run where the outputs are known now (a decode, demodulated on demand or by the reader ahead),
// as far as the reader has got for a file in real time, and one tick for a sound card or pipe.
TEST(DemodulatedSource, RunsOfTicksGiveWhatEachTickWould) {
    const int rate = 11025;
    const Transmission tx = testing_support::SmoothTransmission(0, 6);
    const std::vector<float> audio = testing_support::Receive(tx, rate, {});
    const std::vector<uint8_t> expected = DemodulatedDirectly(audio, rate);
    const auto expectedAt = [&](pc::MachineTime t) {
        const uint64_t n = t * rate * 5 / 5965908;  // the sample of machine time t, exactly
        return n < expected.size() ? expected[n] : uint8_t{0};
    };
    constexpr std::size_t kRun = 64;
    for (const DemodulatedSourceOptions& options :
         FilePacings({Pacing::OnDemand, Pacing::Pipelined, Pacing::ReadAhead, Pacing::Piped})) {
        const Pacing pacing = options.pacing;
        for (const uint32_t step : {kCaptureTickCycles, 97u}) {
            DemodulatedSource source(std::make_unique<MemoryInput>(audio, rate), options);
            const pc::MachineTime end =
                pc::machineTimeFromSeconds(static_cast<double>(expected.size()) / rate + 0.2);
            std::size_t runs = 0;
            std::size_t shortRuns = 0;
            for (pc::MachineTime t = 1234; t < end;) {
                std::array<uint8_t, kRun> out;
                const std::size_t given = source.outputsOnTicks(t, step, kRun, out.data());
                ASSERT_GE(given, 1u);
                ASSERT_LE(given, kRun);
                if (pacing == Pacing::Piped) {
                    ASSERT_EQ(given, 1u);
                    break;  // plays from where the pipe stands: the axis is the live one
                }
                for (std::size_t k = 0; k < given; ++k) {
                    // In real time the first may come before the reader, as a tick's own read
                    // may: then it is 0, and the run stops there.
                    if (pacing == Pacing::ReadAhead && k == 0 && out[0] == 0 &&
                        expectedAt(t) != 0) {
                        ASSERT_EQ(given, 1u);
                        continue;
                    }
                    ASSERT_EQ(out[k], expectedAt(t + k * step))
                        << static_cast<int>(pacing) << " " << step << " " << t << "+" << k;
                }
                ++runs;
                shortRuns += given < kRun ? 1 : 0;
                t += given * step;
            }
            if (pacing == Pacing::OnDemand || pacing == Pacing::Pipelined) {
                EXPECT_EQ(shortRuns, 0u);
            }
            if (pacing != Pacing::Piped) {
                EXPECT_GT(runs, 10u);
            }
        }
    }
}

// A picture told before its end (mode X once no shorter mode holds its lines) is known to the
// receiver then, and complete with all its lines once the input is over.
TEST(DemodulatedSource, APictureFoundBeforeItsEndIsCompletedAtItsEnd) {
    const double rate = 11025;
    const Transmission tx = testing_support::SmoothTransmission(5, 768);
    const std::vector<float> audio = testing_support::Receive(tx, rate, {});
    for (const DemodulatedSourceOptions& options : FilePacings({Pacing::Pipelined})) {
        DemodulatedSource source(std::make_unique<MemoryInput>(audio, 11025), options);
        const std::optional<PictureAhead> early =
            source.pictureAhead(0, pc::machineTimeFromSeconds(1));
        ASSERT_TRUE(early);
        EXPECT_EQ(early->mode, 5);
        for (pc::MachineTime t = 0; t < *source.endTime(); t += 10000) {
            source.outputsAt(t);
        }
        source.outputsAt(*source.endTime() + 1);
        ASSERT_TRUE(source.pictureAhead(1, *source.endTime() + 1) == std::nullopt);
        const std::vector<PictureAhead> found = source.picturesFound();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].mode, 5);
        EXPECT_TRUE(found[0].certain);
        EXPECT_NEAR(found[0].lines, 768, 4);
        EXPECT_EQ(found[0].begin, early->begin);
    }
}

// A start ahead is told only where the receiver's own thread demodulates the input: then right
// whatever is asked, a start found ahead or none to the end, and the outputs as they would be.
TEST(DemodulatedSource, TellsWhetherAStartComesOnlyWhereItDemodulatesItself) {
    const double rate = 11025;
    const std::vector<float> audio =
        testing_support::Receive(testing_support::SmoothTransmission(0, 6), rate, {});
    const std::vector<uint8_t> expected = DemodulatedDirectly(audio, rate);
    for (const DemodulatedSourceOptions& options :
         FilePacings({Pacing::OnDemand, Pacing::Pipelined})) {
        DemodulatedSource source(std::make_unique<MemoryInput>(audio, 11025), options);
        const bool tells = options.pacing == Pacing::Pipelined && !options.readerThread;
        const pc::MachineTime end = *source.endTime();
        bool told = false;
        for (pc::MachineTime t = 0; t < end + 1000; t += 997) {
            const auto n = static_cast<size_t>(static_cast<double>(t) * rate / pc::kTimerInputHz);
            const bool startAhead =
                std::any_of(expected.begin() + static_cast<long>(std::min(n, expected.size())),
                            expected.end(), [](uint8_t o) { return UnpackOutputs(o).start; });
            ASSERT_EQ(source.startMayComeFrom(t), startAhead || !tells) << t;
            told = told || !startAhead;
            if (t < end) {
                ASSERT_EQ(PackOutputs(source.outputsAt(t)), expected[n]) << t;
            }
        }
        EXPECT_TRUE(told) << "the test asks after the last start too";
    }
}

std::set<std::string> Threads() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The signals a thread blocks, as the kernel reports them: bit n - 1 stands for signal n.
unsigned long long BlockedSignals(const std::string& thread) {
    std::ifstream status("/proc/self/task/" + thread + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("SigBlk:")) {
            return std::stoull(line.substr(7), nullptr, 16);
        }
    }
    return 0;
}

bool Blocks(unsigned long long mask, int signal) {
    return (mask >> (signal - 1)) & 1u;
}

// The reader thread leaves the timer, Ctrl-C and SIGTERM to the main thread, even when the thread
// that made it let them through, and keeps the signals of faults open.
TEST(DemodulatedSource, TheReaderThreadLeavesOutsideSignalsToTheMainThread) {
    sigset_t open;
    sigemptyset(&open);
    for (const int signal : {host::TimerSignal(), SIGINT, SIGTERM, SIGSEGV, SIGBUS}) {
        sigaddset(&open, signal);
    }
    sigset_t before;
    pthread_sigmask(SIG_UNBLOCK, &open, &before);
    const std::set<std::string> others = Threads();
    {
        DemodulatedSourceOptions options;
        options.pacing = Pacing::ReadAhead;
        // Longer than the reader reads ahead, so that the thread waits for the reader, alive,
        // however quickly it demodulates and however long this test is kept waiting itself.
        DemodulatedSource source(
            std::make_unique<MemoryInput>(std::vector<float>(11025 * 200), 11025), options);
        std::string reader;
        for (const std::string& thread : Threads()) {
            reader = others.contains(thread) ? reader : thread;
        }
        ASSERT_FALSE(reader.empty());
        // A new thread starts with every signal blocked until it takes its own mask.
        unsigned long long mask = ~0ull;
        for (int wait = 0; wait < 500 && (Blocks(mask, SIGSEGV) || !Blocks(mask, SIGINT)); ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            mask = BlockedSignals(reader);
        }
        EXPECT_TRUE(Blocks(mask, host::TimerSignal()));
        EXPECT_TRUE(Blocks(mask, SIGINT));
        EXPECT_TRUE(Blocks(mask, SIGTERM));
        EXPECT_FALSE(Blocks(mask, SIGSEGV));
        EXPECT_FALSE(Blocks(mask, SIGBUS));
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

TEST(TransmissionAudio, PlaysOnceOrOnAGridOfTenSeconds) {
    const Transmission tx = TestPictureTransmission(0);
    TransmissionAudio once(tx, 8000, 0.5, std::nullopt);
    Modulator modulator(tx, 8000);
    ASSERT_EQ(once.length(), 4000 + modulator.totalSamples());
    std::vector<float> a(*once.length() + 100);
    ASSERT_EQ(once.read(a.data(), a.size()), *once.length());
    EXPECT_EQ(once.read(a.data(), 10), 0u);
    std::vector<float> tone(modulator.totalSamples());
    modulator.generate(tone.data(), tone.size());
    EXPECT_EQ(std::vector<float>(a.begin(), a.begin() + 4000), std::vector<float>(4000, 0.0f));
    EXPECT_EQ(
        std::vector<float>(a.begin() + 4000, a.begin() + 4000 + static_cast<long>(tone.size())),
        tone);

    TransmissionAudio again(tx, 8000, 0.5, 10.0);
    EXPECT_FALSE(again.length().has_value());
    std::vector<float> b(80000 * 3);
    ASSERT_EQ(again.read(b.data(), b.size()), b.size());
    for (const size_t period : {size_t{0}, size_t{80000}, size_t{160000}}) {
        EXPECT_EQ(b[period + 3999], 0.0f);
        EXPECT_EQ(b[period + 4001], tone[1]) << period;
        EXPECT_EQ(b[period + 79999], 0.0f);
    }
}

// The demo through encoder and demodulator: what the receiver's tick makes of it.
TEST(TransmissionAudio, DemoStartsOncePerPicture) {
    const Transmission tx = testing_support::SmoothTransmission(0, 10);
    DemodulatedSource source(std::make_unique<TransmissionAudio>(tx, 11025, 0.5, 2.0));
    const testing_support::CaptureResult r =
        testing_support::Capture(source, 0, static_cast<uint64_t>(7.9 * 2277));
    EXPECT_EQ(r.starts, 4);  // at 0.53, 2.53, 4.53 and 6.53 s
}

}  // namespace
}  // namespace radio

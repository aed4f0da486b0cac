#include "radio/pcm_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "radio/capture_mimic.h"
#include "radio/demodulator.h"
#include "radio/input_error.h"
#include "radio/round_trip.h"
#include "radio/test_picture.h"
#include "support/test_audio.h"
#include "support/test_directory.h"

namespace radio {
namespace {

namespace fs = std::filesystem;

class PcmSource : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testing_support::TestScratchPath("sstv-pcm");
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string WriteBytes(const std::string& name, const std::string& bytes) {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    fs::path dir_;
};

TEST_F(PcmSource, FileIsReadAsFastAsNeeded) {
    const Transmission tx = testing_support::SmoothTransmission(0, 12);
    const std::vector<float> audio = testing_support::Receive(tx, 8000, {});
    // One byte more: half a sample at the end is dropped.
    const std::string path = WriteBytes("a.raw", testing_support::Pcm16LittleEndian(audio) + "x");
    for (const bool realTime : {false, true}) {
        std::unique_ptr<SignalSource> source = OpenPcmSource(path, 8000, {realTime});
        EXPECT_FALSE(source->isLive());
        const pc::MachineTime end = *source->endTime();
        EXPECT_NEAR(pc::secondsFromMachineTime(end),
                    static_cast<double>(audio.size()) / 8000 +
                        testing_support::DemodulatorDelaySeconds(8000),
                    0.01);
        if (realTime) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        EXPECT_EQ(testing_support::Capture(*source, 0, end / kCaptureTickCycles).starts, 1)
            << realTime;
    }
}

// What the demodulator makes of the samples the bytes hold, to the end of its delay: what a
// source that loses nothing delivers, sample by sample.
std::vector<uint8_t> DemodulatedBytes(const std::string& bytes, int rate) {
    std::vector<float> samples;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto v = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                            static_cast<uint8_t>(bytes[i + 1]) << 8);
        samples.push_back(static_cast<float>(v) / 32768.0f);
    }
    Demodulator demodulator(rate);
    samples.resize(samples.size() + demodulator.delaySamples(), 0.0f);
    std::vector<uint8_t> outputs(samples.size());
    demodulator.process(samples.data(), samples.size(), outputs.data());
    return outputs;
}

struct PipeCase {
    const char* what;
    bool realTime;
    size_t chunkBytes;  // the writer's pieces, and a pause after each
    int pauseMs;
};

void PrintTo(const PipeCase& c, std::ostream* out) {
    *out << c.what;
}

class PipedPcm : public PcmSource, public ::testing::WithParamInterface<PipeCase> {};

// A whole picture pushed into a FIFO at once, longer than the pipe and the ring together hold,
// or dribbled in slowly: every sample arrives where it belongs, the first one first.
TEST_P(PipedPcm, LosesNoSample) {
    const PipeCase c = GetParam();
    const int rate = 11025;
    const std::string bytes = testing_support::Pcm16LittleEndian(
        testing_support::Receive(TestPictureTransmission(0), rate, {}));
    const std::vector<uint8_t> expected = DemodulatedBytes(bytes, rate);
    const std::string fifo = Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        for (size_t at = 0; at < bytes.size(); at += c.chunkBytes) {
            const size_t n = std::min(c.chunkBytes, bytes.size() - at);
            for (size_t done = 0; done < n;) {
                const ssize_t put = ::write(fd, bytes.data() + at + done, n - done);
                if (put <= 0) {
                    break;
                }
                done += static_cast<size_t>(put);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(c.pauseMs));
        }
        ::close(fd);
    });
    std::unique_ptr<SignalSource> source = OpenPcmSource(fifo, rate, {c.realTime});
    if (c.realTime) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the ring fills up
    }
    size_t wrong = 0;
    size_t checked = 0;
    const auto ticksPerStep = static_cast<size_t>(0.25 * pc::kTimerInputHz / kCaptureTickCycles);
    for (size_t tick = 0;; ++tick) {
        const pc::MachineTime t = tick * kCaptureTickCycles;
        const auto n = static_cast<size_t>(static_cast<double>(t) * rate / pc::kTimerInputHz);
        if (n >= expected.size()) {
            break;
        }
        if (c.realTime && tick % ticksPerStep == 0) {
            // The host's pace, slower than the pipe's: the reader is always ahead.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        wrong += PackOutputs(source->outputsAt(t)) != expected[n];
        ++checked;
    }
    writer.join();
    EXPECT_EQ(wrong, 0u) << "of " << checked << " ticks";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(source->endTime().has_value());
    EXPECT_NEAR(pc::secondsFromMachineTime(*source->endTime()),
                static_cast<double>(expected.size()) / rate, 0.01);
    EXPECT_EQ(source->overruns(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PipedPcm,
                         ::testing::Values(PipeCase{"all at once, real time", true, 1 << 30, 0},
                                           PipeCase{"all at once, virtual time", false, 1 << 30, 0},
                                           PipeCase{"dribbled, virtual time", false, 30001, 2}));

// An endless device fills the ring and then waits for the receiver.
TEST_F(PcmSource, DevZeroDoesNotSpin) {
    std::unique_ptr<SignalSource> source = OpenPcmSource("/dev/zero", 11025, {true});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    timespec before{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    timespec after{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
    const double cpu = static_cast<double>(after.tv_sec - before.tv_sec) +
                       static_cast<double>(after.tv_nsec - before.tv_nsec) * 1e-9;
    EXPECT_LT(cpu, 0.1) << "seconds of CPU in 0.4 s";
    EXPECT_EQ(PackOutputs(source->outputsAt(0)), 0);
}

// A FIFO written at the pace of real time is heard a jitter buffer behind its newest sample.
TEST_F(PcmSource, FifoInRealTimeIsHeardBehindItsJitterBuffer) {
    const std::string fifo = Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Half a second of silence, then a steady 1200 Hz tone, at the pace of real time.
    std::vector<float> tone(11025, 0.0f);
    for (size_t n = 5512; n < tone.size(); ++n) {
        tone[n] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 1200 *
                                                     static_cast<double>(n) / 11025));
    }
    const std::string bytes = testing_support::Pcm16LittleEndian(tone);
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        const auto begin = std::chrono::steady_clock::now();
        for (size_t at = 0; at < bytes.size(); at += 441 * 2) {
            std::this_thread::sleep_until(begin + std::chrono::milliseconds(at / 2 / 441 * 40));
            if (::write(fd, bytes.data() + at, std::min<size_t>(441 * 2, bytes.size() - at)) < 0) {
                break;
            }
        }
        ::close(fd);
    });
    std::unique_ptr<SignalSource> source = OpenPcmSource(fifo, 11025, {true});
    EXPECT_TRUE(source->isLive());
    EXPECT_FALSE(source->endTime().has_value());
    // The host's ticks: source time follows the wall clock from the first read.
    const auto begin = std::chrono::steady_clock::now();
    double syncAt = -1;
    const double delay = testing_support::DemodulatorDelaySeconds(11025);
    while (std::chrono::steady_clock::now() - begin <
           std::chrono::milliseconds(900) + std::chrono::duration<double>(delay)) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        if (source->outputsAt(pc::machineTimeFromSeconds(seconds)).sync && syncAt < 0) {
            syncAt = seconds;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The tone came 0.5 s after the writer began; it is heard a buffer and the delay later, give
    // or take the host's scheduling of the writer and of this loop on a busy machine.
    EXPECT_GT(syncAt, 0.5 + delay);
    EXPECT_LT(syncAt, 0.5 + 0.1 + 0.15 + delay);
    writer.join();
    // After the end, the end is known.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(source->endTime().has_value());
}

// A live input that has nothing to say must not hold up the end of the run.
TEST_F(PcmSource, ClosingAQuietLiveInputDoesNotWait) {
    const std::string fifo = Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int writerFd = -1;
    std::thread writer([&] { writerFd = ::open(fifo.c_str(), O_WRONLY); });
    std::unique_ptr<SignalSource> source = OpenPcmSource(fifo, 11025, {true});
    writer.join();
    const auto begin = std::chrono::steady_clock::now();
    source.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(500));
    ::close(writerFd);
}

TEST_F(PcmSource, BadInputGivesOneLine) {
    const std::string empty = WriteBytes("empty.raw", "");
    const std::string one = WriteBytes("one.raw", "x");
    const std::pair<std::string, int> cases[] = {
        {Path("missing.raw"), 11025},
        {empty, 11025},
        {one, 11025},
        {dir_.string(), 11025},
        {WriteBytes("ok.raw", "abcd"), 0},
        {Path("ok.raw"), 7999},
    };
    for (const auto& [path, rate] : cases) {
        try {
            OpenPcmSource(path, rate, {});
            ADD_FAILURE() << path << " at " << rate << " Hz was accepted";
        } catch (const InputError& e) {
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
        }
    }
}

// Any bytes are samples; random ones of any length never crash.
TEST_F(PcmSource, RandomBytesNeverCrash) {
    std::mt19937 rng(5);
    for (int i = 0; i < 50; ++i) {
        std::string bytes(2 + rng() % 20000, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(rng());
        }
        std::unique_ptr<SignalSource> source = OpenPcmSource(
            WriteBytes("fuzz.raw", bytes), 8000 + static_cast<int>(rng() % 40000), {});
        const pc::MachineTime end = *source->endTime();
        for (pc::MachineTime t = 0; t <= end + kCaptureTickCycles; t += kCaptureTickCycles) {
            source->outputsAt(t);
        }
    }
}

}  // namespace
}  // namespace radio

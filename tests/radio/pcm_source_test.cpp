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
#include "radio/input_error.h"
#include "radio/round_trip.h"

namespace radio {
namespace {

namespace fs = std::filesystem;

std::string LittleEndian16(const std::vector<float>& samples) {
    std::string bytes;
    for (const float v : samples) {
        const auto s = static_cast<int16_t>(std::lround(v * 32767.0f));
        bytes.push_back(static_cast<char>(s & 0xFF));
        bytes.push_back(static_cast<char>((s >> 8) & 0xFF));
    }
    return bytes;
}

class PcmSource : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("sstv-pcm-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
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
    const Transmission tx = testing::SmoothTransmission(0, 12);
    const std::vector<float> audio = testing::Receive(tx, 8000, {});
    // One byte more: half a sample at the end is dropped.
    const std::string path = WriteBytes("a.raw", LittleEndian16(audio) + "x");
    for (const bool realTime : {false, true}) {
        std::unique_ptr<SignalSource> source = OpenPcmSource(path, 8000, realTime, 0.1);
        EXPECT_FALSE(source->isLive());
        const pc::MachineTime end = *source->endTime();
        EXPECT_NEAR(pc::secondsFromMachineTime(end), static_cast<double>(audio.size()) / 8000,
                    0.05);
        if (realTime) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        EXPECT_EQ(testing::Capture(*source, 0, end / kCaptureTickCycles).starts, 1) << realTime;
    }
}

// A FIFO is live: read as it comes, a jitter buffer behind, and only in real time.
TEST_F(PcmSource, FifoIsLiveBehindItsJitterBuffer) {
    const std::string fifo = Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_THROW(
        {
            std::thread writer([&] { ::close(::open(fifo.c_str(), O_WRONLY)); });
            try {
                OpenPcmSource(fifo, 11025, false, 0.1);
            } catch (...) {
                writer.join();
                throw;
            }
            writer.join();
        },
        InputError);

    // Half a second of silence, then a steady 1200 Hz tone, at the pace of real time.
    std::vector<float> tone(11025, 0.0f);
    for (size_t n = 5512; n < tone.size(); ++n) {
        tone[n] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 1200 *
                                                     static_cast<double>(n) / 11025));
    }
    const std::string bytes = LittleEndian16(tone);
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
    std::unique_ptr<SignalSource> source = OpenPcmSource(fifo, 11025, true, 0.1);
    EXPECT_TRUE(source->isLive());
    EXPECT_FALSE(source->endTime().has_value());
    // The host's ticks: source time follows the wall clock from the first read.
    const auto begin = std::chrono::steady_clock::now();
    double syncAt = -1;
    while (std::chrono::steady_clock::now() - begin < std::chrono::milliseconds(900)) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        if (source->outputsAt(pc::machineTimeFromSeconds(seconds)).sync && syncAt < 0) {
            syncAt = seconds;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The tone came 0.5 s after the writer began; it is heard a buffer and the delay later.
    EXPECT_GT(syncAt, 0.5);
    EXPECT_LT(syncAt, 0.5 + 0.1 + 0.1);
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
    std::unique_ptr<SignalSource> source = OpenPcmSource(fifo, 11025, true, 0.1);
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
            OpenPcmSource(path, rate, false, 0.1);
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
            WriteBytes("fuzz.raw", bytes), 8000 + static_cast<int>(rng() % 40000), false, 0.1);
        const pc::MachineTime end = *source->endTime();
        for (pc::MachineTime t = 0; t <= end + kCaptureTickCycles; t += kCaptureTickCycles) {
            source->outputsAt(t);
        }
    }
}

}  // namespace
}  // namespace radio

#include "radio/audio_file_source.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "radio/capture_mimic.h"
#include "radio/input_error.h"
#include "radio/round_trip.h"
#include "radio/wav_writer.h"

namespace radio {
namespace {

namespace fs = std::filesystem;

class AudioFileSource : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("sstv-audio-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        tx_ = std::make_unique<Transmission>(testing::SmoothTransmission(0, 12));
        audio_ = testing::Receive(*tx_, 11025, {});
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // Writes the picture's audio in a format libsndfile writes, on every channel (the first
    // louder than the others).
    std::string Write(const std::string& name, int format, int channels = 1, int rate = 11025) {
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = channels;
        info.format = format;
        SNDFILE* f = sf_open(Path(name).c_str(), SFM_WRITE, &info);
        EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
        std::vector<float> frames;
        for (const float v : audio_) {
            for (int c = 0; c < channels; ++c) {
                frames.push_back(c == 0 ? v : v / 2);
            }
        }
        sf_writef_float(f, frames.data(), static_cast<sf_count_t>(audio_.size()));
        sf_close(f);
        return Path(name);
    }

    std::string WriteBytes(const std::string& name, const std::string& bytes) {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }

    std::string Truncated(const std::string& from, const std::string& name) {
        const fs::path to = Path(name);
        fs::copy_file(from, to);
        fs::resize_file(to, fs::file_size(to) / 2);
        return to.string();
    }

    fs::path dir_;
    std::unique_ptr<Transmission> tx_;
    std::vector<float> audio_;
};

TEST_F(AudioFileSource, EveryFormatAndChannelCountGivesThePicture) {
    struct Case {
        std::string name;
        int format;
        int channels;
    };
    const Case cases[] = {
        {"mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1},
        {"stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2},
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1},
        {"mono.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1},
        {"stereo.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SignalSource> source =
            OpenAudioFileSource(Write(c.name, c.format, c.channels), false);
        const pc::MachineTime end = *source->endTime();
        EXPECT_NEAR(
            pc::secondsFromMachineTime(end),
            static_cast<double>(audio_.size()) / 11025 + testing::DemodulatorDelaySeconds(11025),
            0.01);
        const testing::CaptureResult r = testing::Capture(*source, 0, end / kCaptureTickCycles);
        EXPECT_EQ(r.starts, 1);
        // The smooth picture's line 5 as sent, sampled where the ideal receiver does.
        testing::ReferenceSource reference(*tx_, 0, 0);
        const testing::CaptureResult ideal =
            testing::Capture(reference, 0, end / kCaptureTickCycles);
        double error = 0;
        for (int p = 0; p <= 128; ++p) {
            error += std::abs(r.lines[5][static_cast<size_t>(p)] -
                              ideal.lines[5][static_cast<size_t>(p)]);
        }
        EXPECT_LT(error / 129, 0.6);
    }
}

// In real time a reader thread demodulates ahead, and the ticks only read what it left.
TEST_F(AudioFileSource, RealTimeReadsAheadTheSameOutputs) {
    const std::string path = Write("a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::unique_ptr<SignalSource> now = OpenAudioFileSource(path, false);
    std::unique_ptr<SignalSource> ahead = OpenAudioFileSource(path, true);
    EXPECT_FALSE(ahead->isLive());
    const pc::MachineTime end = *now->endTime();
    EXPECT_EQ(*ahead->endTime(), end);
    // The whole file is shorter than the read-ahead: give the reader a moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (pc::MachineTime t = 0; t < end; t += kCaptureTickCycles) {
        ASSERT_EQ(PackOutputs(ahead->outputsAt(t)), PackOutputs(now->outputsAt(t))) << t;
    }
}

TEST_F(AudioFileSource, BadFilesGiveOneLineEach) {
    const std::string wav = Write("good.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::string flac = Write("good.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    const std::string ogg = Write("good.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    std::string header;
    {
        std::ifstream in(wav, std::ios::binary);
        header.assign(44, '\0');
        in.read(header.data(), 44);
    }
    std::string zeroRate = header;
    zeroRate.replace(24, 4, std::string(4, '\0'));
    const std::string cases[] = {
        Path("missing.wav"),
        WriteBytes("empty.wav", ""),
        WriteBytes("text.wav", "just some words, no sound at all\n"),
        WriteBytes("header.wav", header),
        WriteBytes("zero-rate.wav", zeroRate + std::string(1000, '\x10')),
        Truncated(wav, "cut.wav"),
        Truncated(flac, "cut.flac"),
        Truncated(ogg, "cut.ogg"),
        Write("slow.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 4000),
        dir_.string(),
    };
    for (const std::string& path : cases) {
        try {
            OpenAudioFileSource(path, false);
            ADD_FAILURE() << path << " was accepted";
        } catch (const InputError& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
            EXPECT_NE(message.find(fs::path(path).filename().string()), std::string::npos)
                << message;
        }
    }
}

// Random bytes, bare or behind the signatures of the formats, never crash: either the file is
// refused with InputError, or it is read to its end.
TEST_F(AudioFileSource, RandomBytesNeverCrash) {
    std::mt19937 rng(11);
    const std::string wav = Write("seed.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::string wavBytes;
    {
        std::ifstream in(wav, std::ios::binary);
        wavBytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string prefixes[] = {"", "RIFF\x24\x10\0\0WAVEfmt ", "fLaC", "OggS",
                                    wavBytes.substr(0, 44)};
    for (int i = 0; i < 200; ++i) {
        std::string bytes = prefixes[static_cast<size_t>(i) % std::size(prefixes)];
        if (i % 7 == 6) {
            // A real file with some bytes flipped.
            bytes = wavBytes.substr(0, 4000);
            for (int k = 0; k < 20; ++k) {
                bytes[rng() % bytes.size()] = static_cast<char>(rng());
            }
        }
        const size_t extra = rng() % 3000;
        for (size_t k = 0; k < extra; ++k) {
            bytes.push_back(static_cast<char>(rng()));
        }
        const std::string path = WriteBytes("fuzz.bin", bytes);
        try {
            std::unique_ptr<SignalSource> source = OpenAudioFileSource(path, false);
            const pc::MachineTime end = std::min<pc::MachineTime>(*source->endTime(), 10'000'000);
            for (pc::MachineTime t = 0; t <= end; t += kCaptureTickCycles) {
                source->outputsAt(t);
            }
        } catch (const InputError&) {
        }
    }
}

}  // namespace
}  // namespace radio

#include "radio/audio_file_source.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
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
#include "support/test_directory.h"

namespace radio {
namespace {

namespace fs = std::filesystem;

class AudioFileSource : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testing_support::TestScratchPath("sstv-audio");
        fs::create_directories(dir_);
        tx_ = std::make_unique<Transmission>(testing_support::SmoothTransmission(0, 12));
        audio_ = testing_support::Receive(*tx_, 11025, {});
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

    // The file with its last bytes cut off: all but `keep` of every `of`.
    std::string Truncated(const std::string& from, const std::string& name, uintmax_t keep = 1,
                          uintmax_t of = 2) {
        const fs::path to = Path(name);
        fs::copy_file(from, to);
        fs::resize_file(to, fs::file_size(to) * keep / of);
        return to.string();
    }

    static std::string ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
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
        EXPECT_NEAR(pc::secondsFromMachineTime(end),
                    static_cast<double>(audio_.size()) / 11025 +
                        testing_support::DemodulatorDelaySeconds(11025),
                    0.01);
        const testing_support::CaptureResult r =
            testing_support::Capture(*source, 0, end / kCaptureTickCycles);
        EXPECT_EQ(r.starts, 1);
        // The smooth picture's line 5 as sent, sampled where the ideal receiver does.
        testing_support::ReferenceSource reference(*tx_, 0, 0);
        const testing_support::CaptureResult ideal =
            testing_support::Capture(reference, 0, end / kCaptureTickCycles);
        double error = 0;
        for (int p = 0; p <= 128; ++p) {
            error += std::abs(r.lines[5][static_cast<size_t>(p)] -
                              ideal.lines[5][static_cast<size_t>(p)]);
        }
        EXPECT_LT(error / 129, 0.6);
    }
}

// Every 16-bit value, in each container and encoding, reads as a fresh libsndfile decoder reads
// it: 16-bit samples widened as libsndfile widens them, and every file from its first sample on
// after its end has been looked at (a seek back for samples stored as they are, a decoder of its
// own for the rest).
TEST_F(AudioFileSource, EverySampleReadsAsLibsndfileReadsIt) {
    std::vector<int16_t> every;
    for (int v = -32768; v <= 32767; ++v) {
        every.push_back(static_cast<int16_t>(v));
    }
    const auto frames = static_cast<sf_count_t>(every.size());
    for (const int format : {SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_AIFF | SF_FORMAT_PCM_16,
                             SF_FORMAT_FLAC | SF_FORMAT_PCM_16, SF_FORMAT_WAV | SF_FORMAT_PCM_24,
                             SF_FORMAT_WAVEX | SF_FORMAT_PCM_32, SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                             SF_FORMAT_AIFF | SF_FORMAT_DOUBLE, SF_FORMAT_OGG | SF_FORMAT_VORBIS}) {
        SCOPED_TRACE(format);
        const std::string path = Path("every");
        SF_INFO info{};
        info.samplerate = 11025;
        info.channels = 1;
        info.format = format;
        SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
        ASSERT_EQ(sf_writef_short(out, every.data(), frames), frames);
        sf_close(out);

        SF_INFO again{};
        SNDFILE* in = sf_open(path.c_str(), SFM_READ, &again);
        ASSERT_NE(in, nullptr);
        std::vector<float> want(static_cast<size_t>(again.frames));
        ASSERT_EQ(sf_readf_float(in, want.data(), again.frames), again.frames);
        sf_close(in);
        for (float& v : want) {
            v = std::clamp(v, -1.0f, 1.0f);  // where a lossy decoder overshoots
        }
        // In blocks of an odd length, so that some end between whole vectors.
        std::unique_ptr<AudioInput> input = OpenSoundFile(path);
        std::vector<float> got(want.size());
        for (size_t at = 0; at < got.size();) {
            const size_t n = input->read(got.data() + at, std::min<size_t>(999, got.size() - at));
            ASSERT_GT(n, 0u) << at;
            at += n;
        }
        EXPECT_EQ(input->read(got.data(), 1), 0u);
        for (size_t i = 0; i < want.size(); ++i) {
            ASSERT_EQ(std::bit_cast<uint32_t>(got[i]), std::bit_cast<uint32_t>(want[i])) << i;
        }
        fs::remove(path);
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
        WriteBytes("header-only.flac", ReadBytes(flac).substr(0, 100)),
        // libsndfile decodes no sample of an Ogg Vorbis file that is cut short.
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

struct CutCase {
    const char* name;
    int format;
    bool oneByte;  // one byte short, else its last quarter cut off
};

class CutShortFile : public AudioFileSource, public ::testing::WithParamInterface<CutCase> {};

// A recording cut short gives what it holds, with one warning; the end is where the audio ends.
TEST_P(CutShortFile, GivesWhatItHolds) {
    const CutCase c = GetParam();
    const std::string whole = Write(std::string("whole-") + c.name, c.format);
    const std::string cut =
        c.oneByte ? WriteBytes(c.name, ReadBytes(whole).substr(0, fs::file_size(whole) - 1))
                  : Truncated(whole, c.name, 3, 4);
    ::testing::internal::CaptureStderr();
    std::unique_ptr<SignalSource> source;
    try {
        source = OpenAudioFileSource(cut, false);
    } catch (const InputError& e) {
        ::testing::internal::GetCapturedStderr();
        FAIL() << e.what();
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    const pc::MachineTime end = *source->endTime();
    const pc::MachineTime full = *OpenAudioFileSource(whole, false)->endTime();
    if (c.oneByte) {
        EXPECT_NEAR(static_cast<double>(end), static_cast<double>(full), 2 * 108.0);
    } else {
        EXPECT_LT(end, full * 9 / 10);
        EXPECT_GT(end, full / 2);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("cut short"), std::string::npos) << err;
    }
    // The picture starts, and the outputs go on to the end that was told.
    const testing_support::CaptureResult r =
        testing_support::Capture(*source, 0, end / kCaptureTickCycles);
    EXPECT_EQ(r.starts, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, CutShortFile,
    ::testing::Values(CutCase{"short.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, true},
                      CutCase{"cut.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, false},
                      CutCase{"cut.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, false}),
    [](const ::testing::TestParamInfo<CutCase>& param) {
        std::string name = param.param.name;
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

// A pipe or a device is no file that can be searched for its format: told to use pcm:-.
TEST_F(AudioFileSource, APipeIsToldToUsePcm) {
    const std::string fifo = Path("fifo.wav");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        try {
            OpenAudioFileSource(path, false);
            ADD_FAILURE() << path << " was accepted";
        } catch (const InputError& e) {
            EXPECT_NE(std::string(e.what()).find("cannot be read as a sound file; give raw "
                                                 "samples as pcm:-"),
                      std::string::npos)
                << e.what();
        }
    }
}

// NaN, infinities and samples far beyond full scale, one each inside the start tone and the
// picture: the picture is received as from the clean file, but for the samples they replace.
TEST_F(AudioFileSource, BadFloatSamplesCostOnlyThemselves) {
    const std::string clean = Write("clean.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    const float bad[] = {std::nanf(""), INFINITY, -INFINITY, 1e30f, -3e38f};
    const auto startTone = static_cast<size_t>((testing_support::kLeadInSeconds + 0.015) * 11025);
    std::vector<float> spoilt = audio_;
    for (size_t i = 0; i < std::size(bad); ++i) {
        spoilt[startTone + 7 * i] = bad[i];
        spoilt[spoilt.size() / 2 + 301 * i] = bad[i];
    }
    audio_ = spoilt;
    const std::string dirty = Write("dirty.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    std::unique_ptr<SignalSource> a = OpenAudioFileSource(clean, false);
    std::unique_ptr<SignalSource> b = OpenAudioFileSource(dirty, false);
    const uint64_t ticks = *a->endTime() / kCaptureTickCycles;
    const testing_support::CaptureResult ra = testing_support::Capture(*a, 0, ticks);
    const testing_support::CaptureResult rb = testing_support::Capture(*b, 0, ticks);
    ASSERT_EQ(rb.starts, 1) << "a bad sample in the start tone does not lose the picture";
    size_t differ = 0;
    size_t pixels = 0;
    for (size_t line = 0; line < ra.lines.size(); ++line) {
        for (size_t p = 0; p < ra.lines[line].size(); ++p) {
            differ += std::abs(ra.lines[line][p] - rb.lines[line][p]) > 1;
            ++pixels;
        }
    }
    EXPECT_LT(differ, pixels / 100) << "pixels off by more than a level, of " << pixels;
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

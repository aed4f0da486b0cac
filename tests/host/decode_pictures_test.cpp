// sstv decode on recordings of several pictures: each found in its own mode, every one written,
// one report line each, inputs decoded side by side as one by one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "host/decode_command.h"
#include "host/decode_command_input.h"
#include "radio/round_trip.h"
#include "radio/wav_writer.h"
#include "support/png_file.h"
#include "ui/main_program.h"

namespace {

// Samples per second of every recording here. It is a double because lengths in seconds are
// multiplied by it; the WAV writer gets it as an int.
constexpr double kRate = 11025;

class DecodePictures : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name together keep tests apart that run at the same time,
        // whether in one build directory or several.
        directory_ = std::filesystem::temp_directory_path() /
                     ("sstv-pictures-" + std::to_string(getpid()) + "-" +
                      testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory_);
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    std::string Path(const std::string& name) const { return (directory_ / name).string(); }

    // Runs decode; standard output is kept in out_.
    int Decode(std::vector<std::string> args) {
        std::vector<const char*> argv;
        for (const std::string& a : args) {
            argv.push_back(a.c_str());
        }
        // Standard output is redirected only around the command itself. Each call replaces out_,
        // so a report has to be read before the next Decode, including the one inside Ideal.
        testing::internal::CaptureStdout();
        const int code =
            host::RunDecodeCommand(static_cast<int>(argv.size()), argv.data(), &MainProgram);
        out_ = testing::internal::GetCapturedStdout();
        return code;
    }

    // The pictures one after another, with a few seconds of noise between them.
    std::string Recording(const std::string& name, const std::vector<radio::Transmission>& sent,
                          std::size_t cutAt = 0) {
        std::vector<float> audio;
        // A fixed seed makes the noise, and with it the whole recording, the same in every run.
        std::mt19937 rng(9);
        std::normal_distribution<float> noise(0.0f, 0.05f);
        for (const radio::Transmission& tx : sent) {
            // The channel has 25 dB SNR, no tuning offset, no speed error and noise seed 3.
            const std::vector<float> picture = testing_support::Receive(tx, kRate, {25, 0, 0, 3});
            audio.insert(audio.end(), picture.begin(), picture.end());
            // 22050 samples, two seconds, follow every picture, the last one too, so an uncut
            // recording never ends right at a picture's last line.
            for (int n = 0; n < 2 * static_cast<int>(kRate); ++n) {
                audio.push_back(noise(rng));
            }
        }
        // Zero means uncut. The cut has to lie within the audio, since resize would otherwise
        // lengthen it with silence.
        if (cutAt > 0) {
            audio.resize(cutAt);
        }
        const std::string wav = Path(name);
        radio::WriteWav16(wav, audio, static_cast<int>(kRate));
        return wav;
    }

    // The picture as the receiver draws it from an ideal demodulator, in its mode.
    testing_support::PngImage Ideal(const radio::Transmission& tx) {
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before Decode opens it.
        std::ofstream(Path("ideal.lines")) << testing_support::IdealLineScript(tx);
        // The mode is given by its letter instead of being detected, so a wrong guess cannot spoil
        // the picture the others are measured against.
        const std::string mode(1, kModeKeys[static_cast<std::size_t>(tx.mode())]);
        std::string report;
        EXPECT_EQ(Decode({"lines:" + Path("ideal.lines"), Path("ideal.png"), "--mode", mode}), 0);
        return testing_support::ReadPng(Path("ideal.png"));
    }

    std::vector<std::string> ReportLines() const {
        std::vector<std::string> lines;
        std::istringstream in(out_);
        // getline yields no extra empty entry for the final newline, so the size of the result is
        // the number of lines printed.
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    std::filesystem::path directory_;
    std::string out_;
};

// A transmission with all the lines its mode sends, so that the receiver can count it as complete.
radio::Transmission Whole(int mode) {
    return testing_support::SmoothTransmission(mode,
                                               kModeTable[static_cast<size_t>(mode)].sentLines);
}

TEST_F(DecodePictures, FourModesWithNoiseBetweenAreEachFoundAndWritten) {
    // The modes are out of numerical order, so a receiver that merely stepped through them would
    // be caught.
    const std::vector<radio::Transmission> sent = {Whole(0), Whole(3), Whole(1), Whole(2)};
    const std::string wav = Recording("four.wav", sent);
    ASSERT_EQ(Decode({wav, Path("out.png")}), 0);
    const std::vector<std::string> report = ReportLines();
    // One line for each of the four pictures and the summary after them.
    ASSERT_EQ(report.size(), 5u) << out_;
    const char* files[] = {"out.png", "out-2.png", "out-3.png", "out-4.png"};
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const char key = kModeKeys[static_cast<std::size_t>(sent[i].mode())];
        EXPECT_NE(report[i].find(std::string("mode ") + key + " found"), std::string::npos)
            << report[i];
        const int lines = sent[i].sentLines();
        EXPECT_NE(report[i].find("lines " + std::to_string(lines) + " of " + std::to_string(lines)),
                  std::string::npos)
            << report[i];
        EXPECT_NE(report[i].find(Path(files[i])), std::string::npos) << report[i];
        EXPECT_NE(report[i].find("SNR "), std::string::npos) << report[i];
    }
    EXPECT_NE(report[4].find("4 pictures, 0 cut short"), std::string::npos) << report[4];
    // A loop of its own, after the report is checked: Ideal runs Decode again, which overwrites
    // out_. The limit of 0.6 leaves room for the channel's noise.
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const testing_support::PngImage got = testing_support::ReadPng(Path(files[i]));
        EXPECT_LT(testing_support::MeanDifference(got, Ideal(sent[i])), 0.6) << files[i];
    }
    EXPECT_FALSE(std::filesystem::exists(Path("out-5.png")));
}

TEST_F(DecodePictures, APictureCutShortIsWrittenAsFarAsItCameAndSaidSo) {
    // The second picture, mode M, is cut after about half its 16 s.
    const std::vector<radio::Transmission> sent = {Whole(0), Whole(1)};
    // About 8.5 s for the mode L picture, 2 s of noise and 8 s of mode M: 18.5 * 11025, cut down
    // to 203962 samples.
    const auto cut = static_cast<std::size_t>((8.5 + 2 + 8) * kRate);
    const std::string wav = Recording("cut.wav", sent, cut);
    std::filesystem::create_directory(Path("saved"));
    // A picture cut short still counts as a result, so the code stays 0.
    ASSERT_EQ(Decode({wav, "--save", Path("saved")}), 0);
    const std::vector<std::string> report = ReportLines();
    ASSERT_EQ(report.size(), 3u) << out_;
    EXPECT_EQ(report[0].find("(cut short)"), std::string::npos) << report[0];
    // Its 64 lines would fit a broken-off H, K or X as well: taken as M, and said to be a guess.
    EXPECT_NE(report[1].find("mode M assumed"), std::string::npos) << report[1];
    EXPECT_NE(report[1].find("(cut short)"), std::string::npos) << report[1];
    EXPECT_NE(report[2].find("2 pictures, 1 cut short"), std::string::npos) << report[2];
    // Named by the start within the input (the tenths cut), the cut one marked.
    EXPECT_TRUE(std::regex_search(report[0], std::regex("/saved/cut_00-00-00\\.[12]_L\\.png$")))
        << report[0];
    EXPECT_TRUE(
        std::regex_search(report[1], std::regex("/saved/cut_00-00-10\\.[67]_M_partial\\.png$")))
        << report[1];
    // The path is whatever follows the last space of the report line, which works as long as the
    // path holds no space.
    const testing_support::PngImage partial =
        testing_support::ReadPng(report[1].substr(report[1].rfind(' ') + 1));
    ASSERT_EQ(partial.height, 479u);
    int drawnRows = 0;
    // A row counts as drawn once one of its pixels is not 0. The image keeps its full height, so
    // the missing part shows as rows of 0; 64 of 128 lines would fill about 240 of the 479 rows,
    // and the limits below lie well to both sides.
    for (int y = 0; y < 479; ++y) {
        bool any = false;
        for (int x = 0; x < 479; ++x) {
            any = any || partial.at(x, y) != 0;
        }
        drawnRows += any ? 1 : 0;
    }
    EXPECT_GT(drawnRows, 150) << "about half the picture came";
    EXPECT_LT(drawnRows, 320);
}

TEST_F(DecodePictures, AnInputWithNoPictureIsNamedAndGivesCode1) {
    std::vector<float> silence(static_cast<std::size_t>(3 * kRate), 0.0f);
    const std::string wav = Path("silence.wav");
    radio::WriteWav16(wav, silence, static_cast<int>(kRate));
    testing::internal::CaptureStderr();
    // Code 1 sets an input that was read but held no picture apart from the refusals, which give
    // 2.
    EXPECT_EQ(Decode({wav, Path("out.png")}), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("silence.wav: no picture"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(Path("out.png")));
}

TEST_F(DecodePictures, InputsDecodedSideBySideGiveWhatOneByOneGives) {
    const std::string a = Recording("a.wav", {Whole(0), Whole(1)});
    const std::string b = Recording("b.wav", {Whole(3)});
    std::string reports[2];
    // The job count also names the output directory and picks the slot in reports, so both runs
    // read the same inputs but write to separate places.
    for (int jobs = 1; jobs <= 2; ++jobs) {
        const std::string dir = Path("jobs" + std::to_string(jobs));
        std::filesystem::create_directory(dir);
        ASSERT_EQ(Decode({a, b, "--save", dir, "--jobs", std::to_string(jobs)}), 0);
        reports[jobs - 1] = out_;
    }
    std::string sideBySide = reports[1];
    // The reports contain the output paths, which differ only in the directory name. Once each
    // jobs2 has become jobs1 the texts must match; the replacement does not contain the search
    // text, so the loop ends.
    for (std::size_t at; (at = sideBySide.find("jobs2")) != std::string::npos;) {
        sideBySide.replace(at, 5, "jobs1");
    }
    EXPECT_EQ(sideBySide, reports[0]) << "the same lines, in input order";
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Path("jobs1"))) {
        ++files;
        std::ifstream one(entry.path(), std::ios::binary);
        std::ifstream two(Path("jobs2") / entry.path().filename(), std::ios::binary);
        // A picture missing from the second directory stops the test here, before two streams are
        // compared of which one could not be opened.
        ASSERT_TRUE(two.good()) << entry.path().filename();
        const std::string bytesOne((std::istreambuf_iterator<char>(one)), {});
        const std::string bytesTwo((std::istreambuf_iterator<char>(two)), {});
        EXPECT_EQ(bytesOne, bytesTwo) << entry.path().filename();
    }
    // Two pictures from the first recording and one from the second. The count also keeps the loop
    // from passing on an empty directory.
    EXPECT_EQ(files, 3u);
}

TEST_F(DecodePictures, InputsOfOneFileNameSideBySideEachKeepTheirPicture) {
    // One recording under one name in four directories: four jobs that finish together and all
    // want one name for their picture.
    const std::string wav = Recording("in.wav", {Whole(0)});
    std::vector<std::string> args;
    for (const char* dir : {"one", "two", "three", "four"}) {
        std::filesystem::create_directory(Path(dir));
        std::filesystem::copy_file(wav, Path(dir) + "/in.wav");
        args.push_back(Path(dir) + "/in.wav");
    }
    // This directory is not created here, so decode has to make it; otherwise the directory
    // iterator below would throw.
    const std::string saved = Path("saved");
    args.insert(args.end(), {"--save", saved, "--jobs", "4"});
    ASSERT_EQ(Decode(args), 0);
    // A set folds equal paths together, so a size of 4 shows that no two reports named the same
    // file.
    std::set<std::string> named;
    for (const std::string& line : ReportLines()) {
        if (line.find(" mode L ") != std::string::npos) {
            named.insert(line.substr(line.rfind(' ') + 1));
        }
    }
    EXPECT_EQ(named.size(), 4u) << out_;
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(saved)) {
        files.insert(entry.path().string());
        EXPECT_EQ(testing_support::ReadPng(entry.path()).width, 479u) << entry.path();
    }
    // Equality in both directions: each reported file exists, and nothing else, such as a
    // half-written file, was left beside them.
    EXPECT_EQ(files, named);
}

TEST_F(DecodePictures, OutputsThatCannotBeRightAreRefusedBeforeDecoding) {
    const std::string wav = Recording("in.wav", {Whole(0)});
    // A directory whose name ends in .png, so that the name alone gives no reason to refuse it.
    std::filesystem::create_directory(Path("dir.png"));
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {"the input as output", {wav, wav + ".png"}, ""},
        {"a missing directory", {wav, Path("missing/out.png")}, "cannot write"},
        {"a directory", {wav, Path("dir.png")}, "cannot write"},
        {"no output", {wav}, "OUT.png or --save"},
        {"two inputs to one file", {wav, wav, Path("o.png")}, "one input"},
        {"bad --jobs", {wav, Path("o.png"), "--jobs", "0"}, "--jobs"},
        {"bad --mode", {wav, Path("o.png"), "--mode", "Z"}, "--mode"},
    };
    // The input itself under a .png name, through a hard link: the same file.
    ASSERT_EQ(::link(wav.c_str(), (wav + ".png").c_str()), 0);
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        // Decode captures standard output while standard error is already being captured here; the
        // two streams are captured independently. An empty out_ shows that no report line was
        // printed before the refusal.
        EXPECT_EQ(Decode(c.args), 2) << c.name;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
        EXPECT_TRUE(out_.empty()) << c.name;
    }
    // Three of the cases name o.png as their output, and none of them may have created it.
    EXPECT_FALSE(std::filesystem::exists(Path("o.png")));
}

TEST_F(DecodePictures, APipeIsReceivedUntilItClosesWhateverItsPace) {
    const std::vector<float> audio =
        testing_support::Receive(Whole(0), kRate, testing_support::Channel{});
    std::string bytes;
    for (const float v : audio) {
        // Signed 16-bit samples, low byte first: 0.5 becomes 16384, hex 4000, and is sent as 00
        // then 40. The audio has to stay within -1 to 1 to fit.
        const auto sample = static_cast<int16_t>(std::lround(v * 32767.0f));
        bytes.push_back(static_cast<char>(sample & 0xFF));
        bytes.push_back(static_cast<char>((sample >> 8) & 0xFF));
    }
    const std::string fifo = Path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for writing blocks until a reader opens it, so the writer needs its own
    // thread while Decode reads on this one.
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        // In bursts with pauses, as a program in a pipe delivers.
        for (std::size_t at = 0; at < bytes.size(); at += 16384) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // A burst of 16384 bytes is 8192 samples, about 0.74 s of sound, sent every few
            // milliseconds; the last one is shortened to what is left.
            if (::write(fd, bytes.data() + at, std::min<std::size_t>(16384, bytes.size() - at)) <
                0) {
                break;
            }
        }
        ::close(fd);
    });
    std::filesystem::create_directory(Path("saved"));
    // EXPECT and not ASSERT: returning here would destroy the thread before join, which ends the
    // whole process.
    EXPECT_EQ(Decode({"pcm:" + fifo, "--save", Path("saved")}), 0);
    writer.join();
    const std::vector<std::string> report = ReportLines();
    ASSERT_EQ(report.size(), 2u) << out_;
    EXPECT_NE(report[0].find("mode L found lines 128 of 128"), std::string::npos) << report[0];
    EXPECT_NE(report[0].find("/saved/pipe_00-00-00."), std::string::npos) << report[0];
}

// Number 1 leaves the path as given; from 2 on the number goes before the extension, and the
// directory is kept.
TEST(DecodeNames, NumberedFilesFollowTheFirst) {
    EXPECT_EQ(host::NumberedPictureFile("a/out.png", 1), "a/out.png");
    EXPECT_EQ(host::NumberedPictureFile("a/out.png", 2), "a/out-2.png");
    EXPECT_EQ(host::NumberedPictureFile("out.png", 12), "out-12.png");
}

}  // namespace

// Encode a picture, send it through a channel, and receive it with `sstv decode`: the whole
// receiver behind the software demodulator.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "host/decode_command.h"
#include "radio/round_trip.h"
#include "radio/wav_writer.h"
#include "support/png_file.h"
#include "ui/main_program.h"

namespace {

constexpr int kModeM = 1;
constexpr double kRate = 11025;

class DecodeRoundTrip : public testing::Test {
protected:
    void SetUp() override {
        directory_ =
            std::filesystem::temp_directory_path() / ("sstv-roundtrip-" + std::to_string(getpid()));
        std::filesystem::create_directories(directory_);
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    testing_support::PngImage Decode(const std::string& input) {
        const std::string png = (directory_ / "out.png").string();
        const char* argv[] = {input.c_str(), png.c_str(), "--mode", "M"};
        EXPECT_EQ(host::RunDecodeCommand(4, argv, &MainProgram), 0);
        return testing_support::ReadPng(png);
    }

    // What the receiver shows for an ideal demodulator: the transmission's outputs at every
    // capture tick, as a line script.
    testing_support::PngImage DecodeIdeal(const radio::Transmission& tx) {
        std::ofstream(directory_ / "ideal.lines") << testing_support::IdealLineScript(tx);
        return Decode("lines:" + (directory_ / "ideal.lines").string());
    }

    testing_support::PngImage DecodeRecording(const radio::Transmission& tx,
                                              const testing_support::Channel& channel) {
        const std::string wav = (directory_ / "in.wav").string();
        radio::WriteWav16(wav, testing_support::Receive(tx, kRate, channel),
                          static_cast<int>(kRate));
        return Decode(wav);
    }

    std::filesystem::path directory_;
};

TEST_F(DecodeRoundTrip, RecordingsGiveThePictureAnIdealDemodulatorWouldWithinABand) {
    const radio::Transmission tx = testing_support::SmoothTransmission(kModeM, 128);
    const testing_support::PngImage ideal = DecodeIdeal(tx);
    const double clean = testing_support::MeanDifference(DecodeRecording(tx, {}), ideal);
    EXPECT_LE(clean, 0.3) << "a clean recording is almost what an ideal demodulator gives";
    struct Case {
        const char* name;
        testing_support::Channel channel;
        double low;  // noise can only make it worse than clean
        double high;
    };
    const Case cases[] = {
        {"20 dB SNR", {20, 0, 0, 2}, clean, 0.6},
        {"10 dB SNR", {10, 0, 0, 3}, 0.2, 1.5},
        {"100 Hz off tune", {200, 100, 0, 4}, 0.0, 0.3},
        // Behind a black lead-in, which 300 Hz low lies where a centred start tone would.
        {"300 Hz low", {.offsetHz = -300, .seed = 6, .blackLeadInSeconds = 0.15}, 0.0, 0.3},
        {"300 Hz high", {.offsetHz = 300, .seed = 7, .blackLeadInSeconds = 0.15}, 0.0, 0.3},
        {"0.5 % fast", {200, 0, 0.005, 5}, 0.0, 0.4},
    };
    for (const Case& c : cases) {
        const double error = testing_support::MeanDifference(DecodeRecording(tx, c.channel), ideal);
        EXPECT_GT(error, c.low) << c.name;
        EXPECT_LE(error, c.high) << c.name;
    }
}

}  // namespace

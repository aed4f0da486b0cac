/*
 * Calls the decode command in the test's own process, on line scripts written to a scratch
 * directory, and judges it by its return code, its standard error and the PNG it leaves. The
 * fixture makes and removes the directory, and Decode turns a list of strings into the argument
 * array, with no program name in front. One test follows a known picture through to single pixels,
 * the other collects refusals.
 */
#include "host/decode_command.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "support/png_file.h"
#include "support/receiver_run.h"
#include "support/test_directory.h"
#include "ui/main_program.h"

namespace {

class DecodeCommand : public testing::Test {
protected:
    void SetUp() override {
        directory_ = testing_support::TestScratchPath("sstv-decode-test");
        std::filesystem::create_directories(directory_);
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    int Decode(std::vector<std::string> args) {
        // The pointers borrow from args, a by-value parameter left unchanged here, so they hold
        // until the command returns.
        std::vector<const char*> argv;
        for (const std::string& a : args) {
            argv.push_back(a.c_str());
        }
        return host::RunDecodeCommand(static_cast<int>(argv.size()), argv.data(), &MainProgram);
    }

    std::filesystem::path directory_;
};

TEST_F(DecodeCommand, WritesThePictureAreaOfTheVgaScreen) {
    // Mode M: 128 lines of 256 samples; each line one level.
    std::vector<std::vector<uint8_t>> sent;
    for (int line = 0; line < 128; ++line) {
        sent.emplace_back(257, static_cast<uint8_t>(line / 8));
    }
    const auto script = directory_ / "m.lines";
    std::ofstream(script) << testing_support::PictureLineScript(sent);
    const auto out = directory_ / "out.png";
    ASSERT_EQ(Decode({"lines:" + script.string(), out.string(), "--mode", "m"}), 0);
    const testing_support::PngImage png = testing_support::ReadPng(out);
    ASSERT_EQ(png.width, 479u);
    ASSERT_EQ(png.height, 479u);
    for (int y = 0; y < 478; ++y) {
        const int line = static_cast<int>(std::lround(y * 128.0 / 479));
        ASSERT_EQ(png.at(0, y), line / 8) << y;
        ASSERT_EQ(png.at(478, y), line / 8) << y;
    }
    EXPECT_EQ(png.at(0, 478), 0) << "the last row maps behind the picture";
    ASSERT_EQ(png.palette.size(), 16u);
    EXPECT_EQ(png.palette[0], (pc::Rgb{0, 0, 0}));
    EXPECT_GT(png.palette[15].red, 200);
}

TEST_F(DecodeCommand, BadArgumentsAndInputsGiveCode2) {
    const auto bad = directory_ / "bad.lines";
    std::ofstream(bad) << "1 0 0 0\nrubbish\n";
    const std::string out = (directory_ / "o.png").string();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Decode({}), 2);
    EXPECT_EQ(Decode({"lines:" + bad.string()}), 2);
    EXPECT_EQ(Decode({"lines:" + bad.string(), out, "--mode", "Z"}), 2);
    EXPECT_EQ(Decode({"lines:" + bad.string(), out, "--fast"}), 2);
    EXPECT_EQ(Decode({"lines:" + bad.string(), out}), 2);
    EXPECT_EQ(Decode({(directory_ / "missing.wav").string(), out}), 2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("line 2"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace

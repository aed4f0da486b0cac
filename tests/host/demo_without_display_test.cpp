// `sstv` with no desktop to open a window on: the demo is received headless in virtual time on a
// configuration of its own, and the picture lands in the current directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/png_file.h"

namespace {

namespace fs = std::filesystem;

class DemoWithoutDisplay : public testing::Test {
protected:
    void SetUp() override {
        directory_ = fs::temp_directory_path() / ("sstv-headless-" + std::to_string(getpid()));
        fs::remove_all(directory_);
        fs::create_directories(directory_);
    }
    void TearDown() override { fs::remove_all(directory_); }

    // Runs the binary in the directory with no display; its exit code, standard output in out_
    // and standard error in err_.
    int Run(const std::string& arguments) {
        const std::string command = "cd '" + directory_.string() +
                                    "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '" +
                                    SSTV_BINARY + "' " + arguments + " > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        std::ostringstream out;
        out << std::ifstream(directory_ / "out.txt").rdbuf();
        out_ = out.str();
        std::ostringstream err;
        err << std::ifstream(directory_ / "err.txt").rdbuf();
        err_ = err.str();
        return WEXITSTATUS(status);
    }

    fs::path directory_;
    std::string out_;
    std::string err_;
};

TEST_F(DemoWithoutDisplay, TheDemoIsReceivedInVirtualTimeAndItsPictureWritten) {
    ASSERT_EQ(Run("--input demo"), 0);
    const fs::path picture = directory_ / "sstv-demo.png";
    EXPECT_NE(err_.find("receiving the demo in virtual time"), std::string::npos) << err_;
    EXPECT_NE(err_.find(picture.string()), std::string::npos) << err_;
    EXPECT_EQ(out_, "") << "the host's notes go with its other messages";
    EXPECT_FALSE(fs::exists(directory_ / "SSTV.CNF")) << "the configuration is a private one";
    const testing_support::PngImage image = testing_support::ReadPng(picture);
    ASSERT_EQ(image.width, 640u);
    ASSERT_EQ(image.height, 480u);
    int rowsDrawn = 0;
    for (int y = 0; y < 478; ++y) {
        int lit = 0;
        for (int x = 0; x < 479; ++x) {
            lit += image.at(x, y) != 0;
        }
        rowsDrawn += lit > 20;
    }
    EXPECT_GT(rowsDrawn, 400) << "the whole picture";
}

TEST_F(DemoWithoutDisplay, OptionsThatSayHowToRunAreTakenAsGiven) {
    // The banner's key read finds no scripted key and ends the run: no keys were added.
    std::ofstream(directory_ / "SSTV.CNF", std::ios::binary)
        << std::string("\x09\x00\x02\x00\x00\x00\x00\x00\x00\x00\x01", 11);
    EXPECT_EQ(Run("--input demo --time virtual"), 3);
    EXPECT_EQ(Run("--input demo --display none"), 3) << "and no demo instead of it";
    EXPECT_FALSE(fs::exists(directory_ / "sstv-demo.png"));
}

}  // namespace

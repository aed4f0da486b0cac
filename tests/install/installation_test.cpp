// `cmake --install` into a staged prefix, and the installed program run from another directory
// with an IBM 8514 configuration: the driver file comes from the installed data directory unless
// the current directory has one of its own. So does the EGA/VGA driver that detection loads. The
// SDL module comes from the installed library directory, and when it cannot be loaded the run
// says why in one line; so does the terminal module.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/png_file.h"
#include "support/receiver_run.h"
#include "support/shell_command.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunShell;
using testing_support::ShellWord;

constexpr const char* kPrefix = "/opt/sstv-test";
// SSTV.CNF for row 8 of the dialog: IBM 8514, mode 1, colour monitor, COM1.
const std::string kIbm8514Configuration("\x06\x00\x01\x00\x00\x00\x00\x00\x00\x00\x01", 11);

class Installation : public testing::Test {
protected:
    void SetUp() override {
        work_ = testing_support::FreshTestDirectory("sstv-install");
        const testing_support::CommandResult installed = RunShell(
            "DESTDIR=" + ShellWord((work_ / "stage").string()) + " " + ShellWord(SSTV_CMAKE) +
            " --install " + ShellWord(SSTV_BUILD_DIR) + " --prefix " + kPrefix);
        ASSERT_EQ(installed.exitCode, 0) << installed.output;
        root_ = work_ / "stage" / fs::path(kPrefix).relative_path();
    }
    void TearDown() override { fs::remove_all(work_); }

    fs::path work_;
    fs::path root_;
};

TEST_F(Installation, EveryPartIsInItsPlace) {
    for (const char* part :
         {"bin/sstv", SSTV_MODULE_DIR "/sstv-sdl.so", SSTV_MODULE_DIR "/sstv-terminal.so",
          "share/sstv/IBM8514.BGI", "share/sstv/EGAVGA.BGI", "share/man/man1/sstv.1.gz",
          "share/applications/sstv.desktop", "share/icons/hicolor/scalable/apps/sstv.svg",
          "share/bash-completion/completions/sstv", "share/doc/sstv/copyright",
          "share/doc/sstv/examples/ring.lines"}) {
        EXPECT_TRUE(fs::is_regular_file(root_ / part)) << part;
    }
    const fs::perms mode = fs::status(root_ / "bin/sstv").permissions();
    EXPECT_NE(mode & fs::perms::others_exec, fs::perms::none);
}

// What the IBM 8514 screen comes up with, by where the driver file is.
TEST_F(Installation, TheDriverFileIsTheCurrentDirectorysOrElseTheInstalledOne) {
    struct Case {
        const char* name;
        const char* ownDriver;  // the current directory's IBM8514.BGI: "" none, or a copy of
        bool installedDriver;   // the installed one left in place
        bool graphics;
    };
    const Case cases[] = {
        {"only the installed one", "", true, true},
        {"a wrong one of its own wins", "wrong", true, false},
        {"a right one of its own", "right", false, true},
        {"none at all", "", false, false},
    };
    const fs::path installedDriver = root_ / "share/sstv/IBM8514.BGI";
    const fs::path keptDriver = work_ / "IBM8514.BGI";
    fs::copy_file(installedDriver, keptDriver);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path run = work_ / "run";
        fs::remove_all(run);
        fs::create_directories(run);
        std::ofstream(run / "SSTV.CNF", std::ios::binary) << kIbm8514Configuration;
        std::ofstream(run / "picture.lines") << "40 1 1 0\n3000 0 0 9\n";
        if (std::string(c.ownDriver) == "right") {
            fs::copy_file(keptDriver, run / "IBM8514.BGI");
        } else if (std::string(c.ownDriver) == "wrong") {
            std::ofstream(run / "IBM8514.BGI") << "not a driver\n";
        }
        std::error_code ignored;
        fs::remove(installedDriver, ignored);
        if (c.installedDriver) {
            fs::copy_file(keptDriver, installedDriver);
        }

        const testing_support::CommandResult result = RunShell(
            "cd " + ShellWord(run.string()) + " && " + ShellWord((root_ / "bin/sstv").string()) +
            " --time virtual --display none --input lines:picture.lines"
            " --keys '{Enter} @end q' --snapshot screen.png");
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(fs::exists(run / "screen.png"), c.graphics) << result.output;
        if (c.graphics && fs::exists(run / "screen.png")) {
            const testing_support::PngImage screen = testing_support::ReadPng(run / "screen.png");
            EXPECT_EQ(screen.width, 1024u);
            EXPECT_EQ(screen.height, 768u);
        }
        EXPECT_FALSE(fs::exists(root_ / "share/sstv/SSTV.CNF")) << "nothing written behind";
    }
}

// A hand-made SSTV.CNF with driver 0: detection finds the VGA, whose driver file the installation
// brings, and the picture is drawn on its screen.
TEST_F(Installation, DetectionReceivesOnTheVgaWithTheInstalledDriverFile) {
    const fs::path run = work_ / "run";
    fs::create_directories(run);
    testing_support::Configuration detect;
    detect.driver = 0;
    detect.mode = 0;
    testing_support::WriteConfigFile(run, detect);
    std::ofstream(run / "picture.lines") << "40 1 1 0\n3000 0 0 15\n";
    const testing_support::CommandResult result = RunShell(
        "cd " + ShellWord(run.string()) + " && " + ShellWord((root_ / "bin/sstv").string()) +
        " --time virtual --display none --input lines:picture.lines"
        " --keys '{Enter} @end q' --snapshot screen.png");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    ASSERT_TRUE(fs::exists(run / "screen.png")) << result.output;
    const testing_support::PngImage screen = testing_support::ReadPng(run / "screen.png");
    ASSERT_EQ(screen.width, 640u);
    ASSERT_EQ(screen.height, 480u);
    EXPECT_EQ(screen.at(240, 10), 15) << "the white lines at the top of the picture";
}

// --list-audio and the window need the SDL module, the terminal display its own; SDL's disk
// driver lists one capture device.
TEST_F(Installation, TheModulesAreTheInstalledOnesOrOneLineSaysWhyOneCannotBeLoaded) {
    const fs::path modules = root_ / SSTV_MODULE_DIR;
    const fs::path kept = work_ / "modules";
    fs::copy(modules, kept);
    // A library of SDL's name that is no library, found before the real one.
    fs::create_directories(work_ / "broken");
    std::ofstream(work_ / "broken/libSDL2-2.0.so.0") << "not a library\n";
    struct Case {
        const char* name;
        const char* missing;  // the module taken away, or ""
        std::string environment;
        const char* options;
        int exitCode;
        std::string output;
    };
    const auto cannotLoad = [&](const char* module) {
        return "cannot load " + (modules / module).string() + " (";
    };
    const std::string notThere = "cannot open shared object file: No such file or directory)\n";
    const Case cases[] = {
        {"installed", "", "", "--list-audio", 0, "System audio capture device\n"},
        {"no SDL module, sound cards", "sstv-sdl.so", "", "--list-audio", 2,
         "sstv: --list-audio: " + cannotLoad("sstv-sdl.so") + notThere},
        {"no SDL module, a window", "sstv-sdl.so", "DISPLAY=:99", "--display window", 2,
         "sstv: --display window: " + cannotLoad("sstv-sdl.so") + notThere},
        {"no terminal module", "sstv-terminal.so", "", "--display terminal", 2,
         "sstv: --display terminal: " + cannotLoad("sstv-terminal.so") + notThere},
        {"SDL unusable", "", "LD_LIBRARY_PATH=" + ShellWord((work_ / "broken").string()),
         "--input audio --display none", 2,
         "sstv: audio: " + cannotLoad("sstv-sdl.so") +
             (work_ / "broken/libSDL2-2.0.so.0").string() + ": file too short)\n"},
    };
    const fs::path run = work_ / "run";
    fs::create_directories(run);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(modules);
        fs::copy(kept, modules);
        if (*c.missing != '\0') {
            fs::remove(modules / c.missing);
        }
        const testing_support::CommandResult result = RunShell(
            "cd " + ShellWord(run.string()) + " && env SDL_AUDIODRIVER=disk " + c.environment +
            " " + ShellWord((root_ / "bin/sstv").string()) + " " + c.options);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        EXPECT_EQ(result.output, c.output);
    }
}

}  // namespace

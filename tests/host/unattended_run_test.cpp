// Runs with nobody at the keyboard and no screen (no desktop, no terminal): a program that waits
// for a key ends at once and says which screen waits and why, and text that the program leaves on
// the screen at its end reaches standard error.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/receiver_run.h"
#include "support/test_directory.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class UnattendedRun : public testing::Test {
protected:
    void SetUp() override {
        directory_ = testing_support::TestScratchPath("sstv-unattended");
        fs::remove_all(directory_);
        fs::create_directories(directory_);
    }
    void TearDown() override { fs::remove_all(directory_); }

    void Configure(int16_t driver, int16_t mode) {
        testing_support::Configuration config;
        config.driver = driver;
        config.mode = mode;
        testing_support::WriteConfigFile(directory_, config);
    }

    // The binary in the directory with neither a desktop nor a terminal; a run that hangs is cut
    // off after a minute and reported as exit code 124.
    Outcome Run(const std::string& arguments) {
        const std::string command =
            "cd '" + directory_.string() +
            "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 '" + SSTV_BINARY +
            "' " + arguments + " < /dev/null > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        Outcome outcome;
        outcome.exitCode = WEXITSTATUS(status);
        outcome.out = Read("out.txt");
        outcome.err = Read("err.txt");
        return outcome;
    }

    std::string Read(const std::string& name) const {
        std::ostringstream text;
        text << std::ifstream(directory_ / name).rdbuf();
        return text.str();
    }

    fs::path directory_;
};

struct WaitCase {
    const char* what;
    bool configured;
    const char* arguments;
    const char* because;  // what the message says about the screen that waits
};

void PrintTo(const WaitCase& c, std::ostream* out) {
    *out << c.what;
}

class KeyWait : public UnattendedRun, public testing::WithParamInterface<WaitCase> {};

TEST_P(KeyWait, EndsAtOnceWithCode3AndSaysWhy) {
    const WaitCase& c = GetParam();
    if (c.configured) {
        Configure(9, 2);
    }
    const auto start = std::chrono::steady_clock::now();
    const Outcome outcome = Run(c.arguments);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(outcome.exitCode, 3) << c.what << "\n" << outcome.err;
    EXPECT_NE(outcome.err.find(c.because), std::string::npos) << c.what << "\n" << outcome.err;
    EXPECT_NE(outcome.err.find("give --keys"), std::string::npos) << outcome.err;
    // Not a speed goal: a run that waited for the 10 s of a quiet input would take longer.
    EXPECT_LT(took, std::chrono::seconds(8)) << c.what << " did not end at once";
    EXPECT_FALSE(fs::exists(directory_ / "sstv-demo.png")) << "the demo never ran instead";
}

INSTANTIATE_TEST_SUITE_P(
    Screens, KeyWait,
    testing::Values(
        WaitCase{"dialog, virtual time", false, "--time virtual --display none", "has no SSTV.CNF"},
        WaitCase{"dialog, real time", false, "--time real --display none", "has no SSTV.CNF"},
        WaitCase{"dialog half answered", false, "--time virtual --display none --keys 7{Enter}",
                 "has no SSTV.CNF"},
        WaitCase{"dialog asked for, the default display", true, "/c", "/c asks for it"},
        WaitCase{"banner, real time", true, "--time real --display none",
                 "at \"Bitte ENTER drücken ->\""},
        WaitCase{"keys behind the end of an input that cannot begin", false,
                 "--time real --display none --keys \"@end q\"", "has no SSTV.CNF"}));

TEST_F(UnattendedRun, AStartUpErrorScreenReachesStandardErrorAsTheLastWords) {
    Configure(6, 1);  // IBM 8514, without its driver file in the directory
    const Outcome outcome = Run("--time virtual --display none --keys {Enter}");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    // The screen's rows top to bottom: block letters, the error below them, the banner's foot.
    const std::vector<std::string> rows = {
        "               ████    ████      █        █        █████  █ █████\n",
        "Bitte ENTER drücken ->\n",
        "Device driver file not found (IBM8514.BGI)\n",
        "Bitte beheben Sie den Fehler und starten das Programm neu.\n",
        "       SSTV-Programm f. IBM's und Kompatible               de QX7ZR (1989)\n",
    };
    std::size_t at = 0;
    for (const std::string& row : rows) {
        const std::size_t found = outcome.err.find(row, at);
        ASSERT_NE(found, std::string::npos) << row << " in order in\n" << outcome.err;
        at = found + row.size();
    }
    EXPECT_EQ(at, outcome.err.size()) << "the last words";
    EXPECT_EQ(outcome.err.find("\n\n"), std::string::npos) << "blank rows are left out";
}

TEST_F(UnattendedRun, AnOrderlyEndLeavesNothingToSay) {
    Configure(9, 2);
    std::ofstream(directory_ / "short.txt") << "100 0 0 0\n";
    const Outcome outcome =
        Run("--time virtual --display none --input lines:short.txt --keys \"{Enter} @end q\"");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
}

}  // namespace

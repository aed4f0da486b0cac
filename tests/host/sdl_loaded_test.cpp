// SDL and the dozens of libraries under it are loaded only by a run that shows a window or uses a
// sound card, ncurses and chafa only by one that shows the terminal, the shared C++ library and
// unwinder by none: the dynamic loader's own account of a run (LD_DEBUG=libs) names every library
// it loaded, the modules that a run loads by itself included.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/receiver_run.h"
#include "support/test_directory.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class LoadedLibraries : public testing::Test {
protected:
    void SetUp() override {
        directory_ = testing_support::TestScratchPath("sstv-loaded");
        fs::remove_all(directory_);
        fs::create_directories(directory_ / "trace");
        testing_support::WriteConfigFile(directory_, {});
        std::ofstream(directory_ / "picture.lines") << "40 1 1 0\n600 0 0 9\n";
    }
    void TearDown() override { fs::remove_all(directory_); }

    // What the dynamic loader wrote of one run.
    std::string Trace() const {
        std::string all;
        for (const fs::directory_entry& file : fs::directory_iterator(directory_ / "trace")) {
            std::ifstream in(file.path());
            all += std::string(std::istreambuf_iterator<char>(in), {});
        }
        return all;
    }

    fs::path directory_;
};

TEST_F(LoadedLibraries, OnlyTheRunsThatUseThemLoadSdlOrTheTerminalLibraries) {
    const std::string dir = directory_.string();
    const std::string lines = "lines:" + dir + "/picture.lines";
    const std::string wav = dir + "/card.wav";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> environment;
        bool sdl;
    };
    // In this order: encode writes what decode reads.
    const Case cases[] = {
        {"--version", {"--version"}, {}, false},
        {"--help", {"--help"}, {}, false},
        {"encode",
         {"encode", SSTV_SOURCE_DIR "/examples/testcard.png", wav, "--mode", "L"},
         {},
         false},
        {"decode", {"decode", wav, dir + "/card.png"}, {}, false},
        {"headless, a desktop there",
         {"--time", "virtual", "--display", "none", "--dir", dir, "--input", lines, "--keys",
          "{Enter} @end q"},
         {"DISPLAY=:99"},
         false},
        {"real time, neither desktop nor terminal",
         {"--dir", dir, "--input", lines, "--keys", "{Enter} @0.3 q"},
         {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="},
         false},
        {"--list-audio", {"--list-audio"}, {"SDL_AUDIODRIVER=disk"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const fs::directory_entry& old : fs::directory_iterator(directory_ / "trace")) {
            fs::remove(old.path());
        }
        std::vector<std::string> args = {SSTV_BINARY};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<std::string> environment = {"LD_DEBUG=libs",
                                                "LD_DEBUG_OUTPUT=" + dir + "/trace/ld"};
        environment.insert(environment.end(), c.environment.begin(), c.environment.end());
        const testing_support::Finished run = testing_support::RunToEnd(args, environment, 60s);
        EXPECT_EQ(run.exitCode, std::optional<int>(0)) << run.err;
        const std::string trace = Trace();
        ASSERT_NE(trace.find("libc.so"), std::string::npos) << "the loader's account is there";
        for (const char* library : {"libSDL2", "sstv-sdl.so"}) {
            EXPECT_EQ(trace.find(library) != std::string::npos, c.sdl) << library;
        }
        // No terminal: the tests in tests/live show that one loads them.
        for (const char* library : {"libncursesw", "libchafa", "libglib", "sstv-terminal.so"}) {
            EXPECT_EQ(trace.find(library), std::string::npos) << library;
        }
        // The C++ library and the unwinder are the program's own, its modules' too.
        for (const char* library : {"libstdc++", "libgcc_s"}) {
            EXPECT_TRUE(!SSTV_RUNTIME_LINKED_IN || trace.find(library) == std::string::npos)
                << library;
        }
    }
}

}  // namespace

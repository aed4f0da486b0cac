#pragma once
// Helpers of the configuration tests: a private current directory, a program run in virtual
// time with scripted keys (a read that the script cannot serve ends the run instead of hanging),
// and the text of the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "host/run_machine.h"
#include "host/run_stopped.h"
#include "platform/video_adapter.h"
#include "support/test_directory.h"

namespace testing_support {

// The characters of a screen row (1-based), blanks at its end removed.
inline std::string screenRow(int row) {
    std::string text;
    for (int column = 0; column < pc::kTextColumns; ++column) {
        text += static_cast<char>(pc::video().cell(column, row - 1).character);
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

class ScriptedRun : public testing::Test {
protected:
    void SetUp() override {
        directory_ = testing_support::TestScratchPath("sstv-config");
        std::filesystem::remove_all(directory_);
        std::filesystem::create_directories(directory_);
        std::ofstream(directory_ / "input.lines") << "1 0 0 0\n";
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    // Runs body as the program on a fresh machine; returns its exit code (3 when it waited for
    // a key that the script did not have).
    int run(std::function<void()> body, const std::string& keys,
            const std::vector<std::string>& parameters = {}) {
        body_ = std::move(body);
        host::HostOptions options;
        options.time = host::TimeMode::Virtual;
        options.display = host::DisplayMode::None;
        options.input = "lines:" + (directory_ / "input.lines").string();
        options.keys = keys;
        options.directory = directory_.string();
        options.programParameters = parameters;
        testing::internal::CaptureStderr();
        const int exitCode = host::RunMachine(options, [] { body_(); });
        testing::internal::GetCapturedStderr();
        return exitCode;
    }

    std::filesystem::path file(const std::string& name) const { return directory_ / name; }

    void writeFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream(file(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    std::vector<uint8_t> readFile(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path directory_;
    static inline std::function<void()> body_;
};

}  // namespace testing_support

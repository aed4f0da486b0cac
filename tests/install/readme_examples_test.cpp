// The README's examples work exactly as written: each one that needs neither a screen nor a
// radio is run as the README gives it, from a copy of the build directory's layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "support/shell_command.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunShell;
using testing_support::ShellWord;

// The commands of the README's Examples section that run headless: continuation lines joined.
std::vector<std::string> HeadlessExamples() {
    std::ifstream readme(std::string(SSTV_SOURCE_DIR) + "/README.md");
    std::vector<std::string> commands;
    bool inExamples = false;
    std::string command;
    for (std::string line; std::getline(readme, line);) {
        if (line.starts_with("## ")) {
            inExamples = line == "## Examples";
        }
        if (!inExamples || !line.starts_with("    ")) {
            continue;
        }
        command += line.substr(4);
        if (command.ends_with("\\")) {
            command.pop_back();
            continue;
        }
        const bool headless = command.starts_with("./sstv decode") ||
                              command.starts_with("./sstv encode") ||
                              command.find("--display none") != std::string::npos;
        if (headless) {
            commands.push_back(command);
        }
        command.clear();
    }
    return commands;
}

TEST(ReadmeExamples, RunAsWritten) {
    const std::vector<std::string> commands = HeadlessExamples();
    ASSERT_GE(commands.size(), 3u) << "the README's examples were not found";
    // The build directory as the README's reader has it, beside the examples.
    const fs::path work = testing_support::FreshTestDirectory("sstv-readme");
    const fs::path build = work / "build";
    fs::create_directories(build);
    fs::create_directory_symlink(fs::path(SSTV_SOURCE_DIR) / "examples", work / "examples");
    for (const char* file : {"sstv", "IBM8514.BGI", "EGAVGA.BGI", "sample.wav"}) {
        fs::create_symlink(fs::path(SSTV_BUILD_DIR) / file, build / file);
    }
    for (const std::string& command : commands) {
        const testing_support::CommandResult result =
            RunShell("cd " + ShellWord(build.string()) + " && " + command);
        EXPECT_EQ(result.exitCode, 0) << command << "\n" << result.output;
    }
    fs::remove_all(work);
}

}  // namespace

#pragma once
// Running a shell command from a test: its exit code and what it printed.
#include <filesystem>
#include <string>

namespace testing_support {

struct CommandResult {
    int exitCode = -1;
    std::string output;  // standard output and standard error together
};

CommandResult RunShell(const std::string& command);

// Quoted for the shell as one word.
std::string ShellWord(const std::string& text);

// A fresh directory for one test, named after the test and the process; removed by the caller.
std::filesystem::path FreshTestDirectory(const std::string& prefix);

}  // namespace testing_support

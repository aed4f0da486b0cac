/*
 * Runs commands through the shell and prepares their arguments and directories. Callers quote each
 * argument with ShellWord, join the words and pass the line to RunShell, which reads all output
 * before it asks for the exit status.
 */
#include "support/shell_command.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace testing_support {

CommandResult RunShell(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run: " << command;
        return result;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        // Appended by length, so zero bytes in the output survive.
        result.output.append(buffer, n);
    }
    const int status = pclose(pipe);
    // A shell ended by a signal has no exit code and gives -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string ShellWord(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        // A quote closes the word, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::filesystem::path FreshTestDirectory(const std::string& prefix) {
    // Null outside a running test, so call this only from within one.
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / (prefix + "-" + test->test_suite_name() + "-" +
                                                  test->name() + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    return directory;
}

}  // namespace testing_support

#pragma once
// Other programs started from a test: the receiver's own binary, an X server.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct Redirections {
    int in = -1;   // standard input from this descriptor; -1 keeps the test's own
    int err = -1;  // standard error into it
    int out = -1;  // standard output into it
};

// A process started with its own environment additions and working directory (empty: the
// test's own). Descriptors without close-on-exec are inherited. -1 when it cannot start.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
            const std::filesystem::path& directory, Redirections redirections = {});

struct Finished {
    std::optional<int> exitCode;  // nothing when it had to be killed
    std::string out;
    std::string err;
};

// Runs the process to its end (killed after the time limit), its output and errors collected.
Finished RunToEnd(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                  std::chrono::milliseconds limit);

// Waits for the process to end within the time; its exit code, or nothing (and it is killed).
std::optional<int> WaitFor(pid_t pid, std::chrono::milliseconds limit);

}  // namespace testing_support

/*
 * Starts other programs and collects how they end. RunToEnd sends a child's output to two
 * temporary files through Spawn, waits in WaitFor and then reads the files back, so a child that
 * prints a lot cannot block on a full pipe. WaitFor also serves callers that used Spawn directly,
 * and it reaps the child whether it ended by itself or was killed.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace testing_support {

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
            const std::filesystem::path& directory, Redirections redirections) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        env.emplace_back(*e);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    // Pointers are taken only now that env has its full length; growing it later could move the
    // strings and leave these dangling.
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!directory.empty()) {
        // An empty directory adds no action, so the child starts in the caller's own.
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    }
    if (redirections.in >= 0) {
        posix_spawn_file_actions_adddup2(&actions, redirections.in, STDIN_FILENO);
    }
    if (redirections.out >= 0) {
        posix_spawn_file_actions_adddup2(&actions, redirections.out, STDOUT_FILENO);
    }
    if (redirections.err >= 0) {
        posix_spawn_file_actions_adddup2(&actions, redirections.err, STDERR_FILENO);
    }
    pid_t pid = -1;
    // The result is an error number, not -1 with errno. The program is looked up along PATH when
    // its name has no slash.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

namespace {

std::string Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

Finished RunToEnd(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                  std::chrono::milliseconds limit) {
    static int runs = 0;
    // Process id and run count keep the names apart, as in sstv-child-123-0.out and
    // sstv-child-123-1.out.
    const std::filesystem::path stem =
        std::filesystem::temp_directory_path() /
        ("sstv-child-" + std::to_string(getpid()) + "-" + std::to_string(runs++));
    const std::filesystem::path outFile = stem.string() + ".out";
    const std::filesystem::path errFile = stem.string() + ".err";
    // Close-on-exec drops this descriptor in the child, while the copy made by dup2 onto standard
    // output stays open.
    const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The braces follow the field order in, err, out, so error comes before output.
    const pid_t pid = Spawn(args, extraEnv, {}, {-1, err, out});
    close(out);
    close(err);
    Finished finished;
    if (pid > 0) {
        finished.exitCode = WaitFor(pid, limit);
    }
    // Read only after the child has ended or been killed, when it writes no more. If it never
    // started, both files are empty and exitCode stays unset.
    finished.out = Contents(outFile);
    finished.err = Contents(errFile);
    std::error_code ignored;
    std::filesystem::remove(outFile, ignored);
    std::filesystem::remove(errFile, ignored);
    return finished;
}

std::optional<int> WaitFor(pid_t pid, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + limit;
    // Woken the moment the child ends, so that a benchmark's wall clock is not rounded up to a
    // polling step.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    int status = 0;
    while (true) {
        // Checked before the time limit, so a child that has already ended still gives its code
        // when the limit is zero.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            if (pidfd >= 0) {
                ::close(pidfd);
            }
            // A death by signal is reported as a shell does: signal 9 gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            break;
        }
        if (pidfd >= 0) {
            // One wait lasts at most a second, which also keeps a very long limit within poll's
            // int; the loop then looks again.
            pollfd ended{pidfd, POLLIN, 0};
            ::poll(&ended, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        } else {
            // Without a pidfd the child is polled, every 20 ms or sooner when less time is left.
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(20)));
        }
    }
    if (pidfd >= 0) {
        ::close(pidfd);
    }
    kill(pid, SIGKILL);
    // Blocks until the killed child is reaped, so no zombie remains.
    waitpid(pid, &status, 0);
    return std::nullopt;
}

}  // namespace testing_support

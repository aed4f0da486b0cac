// Ctrl-C and SIGTERM end a run while it waits on a host call that gives nothing: a pipe that is
// open but silent, in virtual time (where every sample is waited for) and in real time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/child_process.h"
#include "support/receiver_run.h"
#include "support/scratch_directory.h"

namespace {

using namespace std::chrono_literals;

struct StopCase {
    const char* time;
    int signal;
    int exitCode;
};

class StopSignal : public testing::TestWithParam<StopCase> {};

TEST_P(StopSignal, EndsARunThatWaitsForASilentPipe) {
    const StopCase c = GetParam();
    const testing_support::ScratchDirectory dir;
    testing_support::WriteConfigFile(dir.path(), {});
    const std::string fifo = (dir / "silent.raw").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t pid = testing_support::Spawn(
        {SSTV_BINARY, "--time", c.time, "--display", "none", "--input", "pcm:" + fifo, "--keys",
         "{Enter} @end q", "--dir", dir.path().string()},
        {}, {}, {-1, devNull, devNull});
    ASSERT_GT(pid, 0);
    // The writer holds the pipe open and says nothing.
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    std::this_thread::sleep_for(700ms);
    ::kill(pid, c.signal);
    EXPECT_EQ(testing_support::WaitFor(pid, 5000ms), std::optional<int>(c.exitCode));
    ::close(writer);
    ::close(devNull);
}

INSTANTIATE_TEST_SUITE_P(Cases, StopSignal,
                         testing::Values(StopCase{"virtual", SIGINT, 130},
                                         StopCase{"virtual", SIGTERM, 143},
                                         StopCase{"real", SIGINT, 130},
                                         StopCase{"real", SIGTERM, 143}));

}  // namespace

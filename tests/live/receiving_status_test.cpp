// What a real-time run tells while it receives: the status line on a terminal, the picture
// events as log lines wherever standard error goes, and nothing with --quiet.
#include "host/receiving_status.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/receiver_run.h"
#include "support/test_audio.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(StatusText, FiguresProgressAndTheLastSavedPicture) {
    struct Case {
        std::optional<radio::SignalFigures> figures;
        host::PictureProgress progress;
        std::string saved;
        std::string text;
    };
    const Case cases[] = {
        {radio::SignalFigures{-12.4, 18.6, -23.5, true},
         {'C', 123, 384},
         "",
         "-12 dBFS  SNR 19 dB  -24 Hz  sync locked  C 123/384"},
        {radio::SignalFigures{-40, 3, 4, false},
         {'L', 0, 479},
         "pictures/a_L.png",
         "-40 dBFS  SNR 3 dB  +4 Hz  no sync  L 0/479  saved pictures/a_L.png"},
        {std::nullopt, {'K', 480, 479}, "", "K waiting"},  // parked after a mode was set up
        {std::nullopt, {'X', 479, 479}, "", "X 479/479"},  // drawn to the end
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::StatusText(c.figures, c.progress, c.saved), c.text);
    }
}

// Reads a terminal's other side until no process holds it open any more.
std::string Drain(int fd) {
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    char buffer[512];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 100) != 1) {
            continue;
        }
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;  // EIO once the last holder has closed it
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

class RealTimePcmRun : public testing::Test {
protected:
    void SetUp() override {
        constexpr int kModeC = 3;
        testing_support::WriteTestPicturePcm(run_.directory() / "air.raw", kModeC, 2.5);
        fs::create_directories(run_.directory() / "saved");
    }

    std::vector<std::string> Args(bool quiet) const {
        // The recording is a colour picture cut short, too short for the look-ahead to tell
        // its mode: it is named.
        std::vector<std::string> args = {
            SSTV_BINARY, "--time", "real",   "--display",      "none",   "--input", "pcm:air.raw",
            "--mode",    "C",      "--keys", "{Enter} @end q", "--save", "saved"};
        if (quiet) {
            args.push_back("--quiet");
        }
        return args;
    }

    // Standard error into a file.
    std::string RunIntoFile(bool quiet) {
        const fs::path file = run_.directory() / "stderr.txt";
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const pid_t pid = testing_support::Spawn(Args(quiet), {}, run_.directory(), {-1, fd});
        close(fd);
        EXPECT_EQ(testing_support::WaitFor(pid, 30000ms), std::optional<int>(0));
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Standard error on a terminal of its own, of that many columns (0: unknown).
    std::string RunOnTerminal(bool quiet, unsigned short columns = 0) {
        const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(master, 0);
        grantpt(master);
        unlockpt(master);
        const winsize size{24, columns, 0, 0};
        ioctl(master, TIOCSWINSZ, &size);
        const int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
        const pid_t pid = testing_support::Spawn(Args(quiet), {}, run_.directory(), {-1, slave});
        close(slave);
        const std::string out = Drain(master);
        close(master);
        EXPECT_EQ(testing_support::WaitFor(pid, 10000ms), std::optional<int>(0));
        return out;
    }

    testing_support::ReceiverRun run_{testing_support::Configuration{}};
};

// A log line begins a line of its own, or on a terminal the status line cleared for it.
const std::regex kStartLine("(^|\n|\x1b\\[K)[0-9]{2}:[0-9]{2}:[0-9]{2} picture start, mode C\r?\n");
const std::regex kSavedLine(
    "(^|\n|\x1b\\[K)[0-9]{2}:[0-9]{2}:[0-9]{2} saved saved/[0-9_-]+_C_partial\\.png\r?\n");
const std::regex kStatusLine(
    "\r-?[0-9]+ dBFS  SNR -?[0-9]+ dB  [+-][0-9]+ Hz  (sync locked|no sync)  C [0-9]+/479");

TEST_F(RealTimePcmRun, LogLinesGoToAFileAndTheStatusLineDoesNot) {
    const std::string err = RunIntoFile(false);
    EXPECT_TRUE(std::regex_search(err, kStartLine)) << err;
    EXPECT_TRUE(std::regex_search(err, kSavedLine)) << err;
    EXPECT_EQ(err.find('\r'), std::string::npos) << "no status line in a file:\n" << err;
}

TEST_F(RealTimePcmRun, OnATerminalTheStatusLineIsRewrittenAtMostFourTimesASecond) {
    const std::string err = RunOnTerminal(false);
    EXPECT_TRUE(std::regex_search(err, kStartLine)) << err;
    EXPECT_TRUE(std::regex_search(err, kSavedLine)) << err;
    const auto lines = std::distance(std::sregex_iterator(err.begin(), err.end(), kStatusLine),
                                     std::sregex_iterator());
    EXPECT_GE(lines, 2) << err;
    // The run lasts about 3 s; a few more for the lines written again after a log line.
    EXPECT_LE(lines, 4 * 4 + 3) << err;
    EXPECT_NE(err.find("sync locked  C "), std::string::npos) << "the picture's lines\n" << err;
}

TEST_F(RealTimePcmRun, OnANarrowTerminalTheStatusLineIsCutToStayOnItsRow) {
    const std::string err = RunOnTerminal(false, 30);
    int statusLines = 0;
    for (std::size_t at = err.find('\r'); at != std::string::npos; at = err.find('\r', at + 1)) {
        const std::size_t end = err.find("\x1b[K", at);
        if (end == std::string::npos || err.compare(at + 1, 1, "\x1b") == 0 ||
            err.compare(at + 1, 1, "\n") == 0) {
            continue;  // the line cleared for a log line, or the end of a log line
        }
        ++statusLines;
        EXPECT_LE(end - at - 1, 29u) << err.substr(at + 1, end - at - 1);
    }
    EXPECT_GE(statusLines, 2) << err;
}

TEST_F(RealTimePcmRun, QuietSaysNothingAnywhere) {
    EXPECT_EQ(RunIntoFile(true), "");
    EXPECT_EQ(RunOnTerminal(true), "");
    EXPECT_FALSE(fs::is_empty(run_.directory() / "saved")) << "it still saves";
}

}  // namespace

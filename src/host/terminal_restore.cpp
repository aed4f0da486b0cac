#include "host/terminal_restore.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>

namespace host {
namespace {

// The faults, and the signals that end the process from outside without asking the run to stop
// (Ctrl-\\, a hung-up line).
constexpr std::array<int, 7> kCrashSignals = {SIGSEGV, SIGBUS,  SIGFPE, SIGILL,
                                              SIGABRT, SIGQUIT, SIGHUP};
constexpr std::size_t kMaxSequence = 256;

// Read by the signal handler: fixed storage, filled while no handler is installed.
int terminalFd = -1;
termios savedModes{};
std::array<char, kMaxSequence> restoreSequence{};
std::size_t restoreLength = 0;
volatile sig_atomic_t armed = 0;
bool installed = false;
volatile sig_atomic_t continued = 0;
struct sigaction previousContinue {};
std::array<struct sigaction, kCrashSignals.size()> previous{};

// Async-signal-safe: write, tcsetattr, sigaction and raise only. The previous action (the
// default, or a sanitizer's report) then handles the signal.
void onCrash(int signal) {
    GiveTerminalBackInSignalHandler();
    for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
        if (kCrashSignals[i] == signal) {
            sigaction(signal, &previous[i], nullptr);
        }
    }
    // Delivered as soon as this handler returns, whether the signal was a fault or sent.
    raise(signal);
}

void onContinue(int) {
    continued = 1;
}

}  // namespace

void GiveTerminalBackInSignalHandler() {
    if (armed == 0) {
        return;
    }
    armed = 0;
    std::size_t done = 0;
    while (done < restoreLength) {
        const ssize_t n = write(terminalFd, restoreSequence.data() + done, restoreLength - done);
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    tcsetattr(terminalFd, TCSANOW, &savedModes);
}

void RememberTerminalModes(int fd) {
    terminalFd = fd;
    tcgetattr(fd, &savedModes);
}

void RestoreTerminalOnCrash(const std::string& sequence) {
    restoreLength = std::min(sequence.size(), kMaxSequence);
    std::memcpy(restoreSequence.data(), sequence.data(), restoreLength);
    struct sigaction action {};
    action.sa_handler = &onCrash;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
        sigaction(kCrashSignals[i], &action, &previous[i]);
    }
    struct sigaction onContinued {};
    onContinued.sa_handler = &onContinue;
    sigemptyset(&onContinued.sa_mask);
    onContinued.sa_flags = SA_RESTART;
    sigaction(SIGCONT, &onContinued, &previousContinue);
    continued = 0;
    installed = true;
    armed = 1;
}

bool ContinuedAfterStop() {
    const bool was = continued != 0;
    continued = 0;
    return was;
}

void ForgetTerminalOnCrash() {
    if (!installed) {
        return;
    }
    installed = false;
    armed = 0;
    for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
        sigaction(kCrashSignals[i], &previous[i], nullptr);
    }
    sigaction(SIGCONT, &previousContinue, nullptr);
    restoreLength = 0;
}

}  // namespace host

/*
 * Turns the first stop signal into a number in an atomic, which ThrowIfStopRequested later raises
 * as an exception outside the handler, where unwinding is possible. The handler, the constructor
 * and the check share that atomic. The saved actions have room for one set, so one StopSignals may
 * live at a time. The waits fix a monotonic deadline first, so that restarting after a signal adds
 * no time.
 */
#include "host/signals.h"

#include "host/terminal_restore.h"

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace host {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM};
constexpr long kNanosPerSecond = 1000000000;

// Read by the main thread, set by whichever thread the stop signal came to.
std::atomic<int> stopSignal{0};
// A signal handler may touch an atomic only when no lock is behind it, since the interrupted
// thread could be holding that lock.
static_assert(std::atomic<int>::is_always_lock_free);

struct sigaction previous[2];

void onStopSignal(int signal) {
    if (stopSignal.exchange(signal, std::memory_order_relaxed) == 0) {
        return;
    }
    // A second one before the run has stopped ends the process as it would have without us, but
    // not with the terminal left in the display's modes.
    GiveTerminalBackInSignalHandler();
    // The signal is blocked while its own handler runs, so raise() leaves it pending and it
    // strikes on return. The default action must be in place by then, or this handler would run
    // again.
    std::signal(signal, SIG_DFL);
    raise(signal);
}

timespec monotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

// Takes a duration of zero or more and carries whole seconds: 999999999 ns plus 2 ns gives one
// more second and 1 ns.
timespec plus(timespec t, std::chrono::nanoseconds d) {
    const long long total = static_cast<long long>(t.tv_nsec) + d.count();
    t.tv_sec += static_cast<time_t>(total / kNanosPerSecond);
    t.tv_nsec = static_cast<long>(total % kNanosPerSecond);
    return t;
}

std::chrono::nanoseconds until(timespec deadline) {
    const timespec now = monotonicNow();
    return std::chrono::seconds(deadline.tv_sec - now.tv_sec) +
           std::chrono::nanoseconds(deadline.tv_nsec - now.tv_nsec);
}

timespec toTimespec(std::chrono::nanoseconds d) {
    return timespec{static_cast<time_t>(d.count() / kNanosPerSecond),
                    static_cast<long>(d.count() % kNanosPerSecond)};
}

}  // namespace

int TimerSignal() {
    return SIGRTMIN + 1;
}

void BlockTimerSignalInThisThread() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, TimerSignal());
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TimerSignalHeld::TimerSignalHeld() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, TimerSignal());
    pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

TimerSignalHeld::~TimerSignalHeld() {
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

StopSignals::StopSignals() {
    stopSignal.store(0);
    struct sigaction action {};
    action.sa_handler = &onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i) {
        sigaction(kStopSignals[i], &action, &previous[i]);
    }
}

StopSignals::~StopSignals() {
    for (int i = 0; i < 2; ++i) {
        sigaction(kStopSignals[i], &previous[i], nullptr);
    }
}

void ThrowIfStopRequested() {
    const int signal = stopSignal.load(std::memory_order_relaxed);
    if (signal != 0) {
        throw SwitchedOff{128 + signal};
    }
}

int PollFor(pollfd* fds, nfds_t count, std::chrono::nanoseconds timeout) {
    const timespec deadline = plus(monotonicNow(), timeout);
    for (;;) {
        const std::chrono::nanoseconds left =
            std::max(until(deadline), std::chrono::nanoseconds(0));
        const timespec wait = toTimespec(left);
        const int result = ppoll(fds, count, &wait, nullptr);
        if (result >= 0 || errno != EINTR) {
            return result;
        }
    }
}

void SleepFor(std::chrono::nanoseconds duration) {
    const timespec deadline = plus(monotonicNow(), duration);
    // This call returns its error instead of setting errno.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

}  // namespace host

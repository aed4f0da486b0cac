#include "host/realtime_clock.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <stdexcept>

#include "host/signals.h"

namespace host {
namespace {

constexpr long kNanosPerSecond = 1000000000;
constexpr long kLongestIdleNanos = 10000000;  // 10 ms
constexpr double kBatchNanos = 5000000;       // 5 ms: about 11 capture ticks a wake

// Shared with the signal handler; written only while the signal cannot come. One clock runs
// at a time.
timespec origin{};
volatile sig_atomic_t handlerArmed = 0;
struct sigaction previousAction {};

double nanosSinceOrigin() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec - origin.tv_sec) * static_cast<double>(kNanosPerSecond) +
           static_cast<double>(now.tv_nsec - origin.tv_nsec);
}

pc::MachineTime machineNow() {
    const double cycles =
        nanosSinceOrigin() * pc::kTimerInputHz / static_cast<double>(kNanosPerSecond);
    return cycles > 0 ? static_cast<pc::MachineTime>(cycles) : 0;
}

timespec hostTimeOf(pc::MachineTime t) {
    const double nanos =
        static_cast<double>(t) * static_cast<double>(kNanosPerSecond) / pc::kTimerInputHz;
    const long long whole = static_cast<long long>(nanos) + origin.tv_nsec;
    return timespec{origin.tv_sec + static_cast<time_t>(whole / kNanosPerSecond),
                    static_cast<long>(whole % kNanosPerSecond)};
}

// Async-signal-safe: the ticks touch only the machine's own state, never the heap or a lock.
void onTimerSignal(int) {
    const int savedErrno = errno;
    if (handlerArmed != 0) {
        pc::runTimerInterruptsUpTo(machineNow());
    }
    errno = savedErrno;
}

void setTimerSignalBlocked(bool blocked) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, TimerSignal());
    pthread_sigmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

}  // namespace

RealtimeClock::RealtimeClock(KeyFeeder& keys, const radio::InputProgress& input, Display& display,
                             bool endWhenScriptDone, TimerWakes wakes)
    : keys_(keys),
      input_(input),
      display_(display),
      end_(keys, input, endWhenScriptDone),
      wakes_(wakes) {
    clock_gettime(CLOCK_MONOTONIC, &origin);
}

RealtimeClock::~RealtimeClock() {
    stop();
}

void RealtimeClock::start() {
    if (running_) {
        return;
    }
    setTimerSignalBlocked(true);
    struct sigaction action {};
    action.sa_handler = &onTimerSignal;
    sigemptyset(&action.sa_mask);
    // Library calls that the tick interrupts go on by themselves; our own waits retry.
    action.sa_flags = SA_RESTART;
    sigaction(TimerSignal(), &action, &previousAction);

    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = TimerSignal();
    event._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
    if (timer_create(CLOCK_MONOTONIC, &event, &timer_) != 0) {
        sigaction(TimerSignal(), &previousAction, nullptr);
        throw std::runtime_error("sstv: cannot create the machine's timer");
    }
    running_ = true;
    handlerArmed = 1;
    timerProgrammed();
    setTimerSignalBlocked(false);
}

void RealtimeClock::stop() {
    if (!running_) {
        return;
    }
    setTimerSignalBlocked(true);
    handlerArmed = 0;
    running_ = false;
    timer_delete(timer_);
    // A signal still pending from the timer goes nowhere.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, TimerSignal());
    const timespec none{};
    while (sigtimedwait(&set, nullptr, &none) > 0) {
    }
    sigaction(TimerSignal(), &previousAction, nullptr);
}

pc::MachineTime RealtimeClock::now() {
    return machineNow();
}

// Arms the timer for the next interrupt's scheduled time, then every period or every batch.
void RealtimeClock::timerProgrammed() {
    if (!running_) {
        return;
    }
    const double periodNanos = static_cast<double>(pc::timerPeriod()) *
                               static_cast<double>(kNanosPerSecond) / pc::kTimerInputHz;
    const long interval = std::lround(
        wakes_ == TimerWakes::InBatches ? std::max(periodNanos, kBatchNanos) : periodNanos);
    itimerspec spec{};
    spec.it_value = hostTimeOf(pc::nextTimerInterrupt());
    spec.it_interval = timespec{interval / kNanosPerSecond, interval % kNanosPerSecond};
    timer_settime(timer_, TIMER_ABSTIME, &spec, nullptr);
}

void RealtimeClock::serviceHost() {
    ThrowIfStopRequested();
    keys_.release(now(), input_.endedAt());
    display_.service();
}

// The tick's signal ends the wait early; so may a stop signal, which the next service sees.
void RealtimeClock::sleepUntilTick() {
    const timespec wait{0, kLongestIdleNanos};
    ppoll(nullptr, 0, &wait, nullptr);
}

void RealtimeClock::idle() {
    serviceHost();
    if (pc::keyWaiting()) {
        return;
    }
    end_.polled(now());
    sleepUntilTick();
}

void RealtimeClock::waitForKey() {
    for (;;) {
        serviceHost();
        if (pc::keyWaiting()) {
            return;
        }
        end_.waitingForKey();
        sleepUntilTick();
    }
}

}  // namespace host

#pragma once
// The host's signals: the real-time signal that carries the timer interrupt to the main thread,
// Ctrl-C and SIGTERM, and host calls that a signal must not cut short.
#include <poll.h>
#include <signal.h>

#include <chrono>

namespace host {

// The real-time signal of the machine's timer.
int TimerSignal();

// Keeps the timer signal off the calling thread. Every thread but the main one calls this first
// (threads started while it is blocked inherit that); the main thread blocks it at start-up,
// before any library starts a thread, and the real-time clock lets it through while it runs.
void BlockTimerSignalInThisThread();

// While one lives, the timer signal waits on this thread: around library calls that a signal
// must not cut short or that may start threads of their own.
class TimerSignalHeld {
public:
    TimerSignalHeld();
    ~TimerSignalHeld();
    TimerSignalHeld(const TimerSignalHeld&) = delete;
    TimerSignalHeld& operator=(const TimerSignalHeld&) = delete;

private:
    sigset_t previous_;
};

// Thrown when the run is ended from outside the machine: the window was closed or a stop signal
// came. Like switching the machine off, nothing is written.
struct SwitchedOff {
    int exitCode;
};

// While one lives, Ctrl-C and SIGTERM ask the run to stop instead of killing the process; a
// second one of them kills it as usual.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
};

// Throws SwitchedOff with 128 + the signal's number once a stop signal has come.
void ThrowIfStopRequested();

// poll() and a sleep that go on with the time that remains when a signal interrupts them.
int PollFor(pollfd* fds, nfds_t count, std::chrono::nanoseconds timeout);
void SleepFor(std::chrono::nanoseconds duration);

}  // namespace host

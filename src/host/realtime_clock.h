#pragma once
// Real time: machine time follows the host's monotonic clock, and a POSIX timer carries the
// timer interrupt to the main thread as a signal at the programmed rate. The signal's handler
// runs every tick that has fallen due, each at its scheduled machine time, so a late signal
// never loses a tick and never changes what a tick samples.
#include <time.h>

#include "host/display.h"
#include "host/key_script.h"
#include "host/scripted_run_end.h"
#include "platform/machine.h"
#include "radio/demodulator_lines.h"

namespace host {

// How often the host wakes for the timer: at every interrupt (a real serial port, whose lines
// must be read at the moment they hold), or in batches of a few milliseconds, running the
// interrupts due at their scheduled machine times (every source read at a machine time), which
// spares the kernel most of its wake-ups; keys then wait at most a batch.
enum class TimerWakes { EveryInterrupt, InBatches };

class RealtimeClock : public pc::MachineClock {
public:
    // Machine time 0 is now. The timer stays quiet until start(). With endWhenScriptDone, the
    // run ends by itself as a scripted run in virtual time does.
    RealtimeClock(KeyFeeder& keys, const radio::InputProgress& input, Display& display,
                  bool endWhenScriptDone, TimerWakes wakes = TimerWakes::InBatches);
    ~RealtimeClock() override;
    RealtimeClock(const RealtimeClock&) = delete;
    RealtimeClock& operator=(const RealtimeClock&) = delete;

    // The machine is on: its timer interrupts come from now on, to this thread.
    void start();
    // No more timer interrupts; the signal is blocked again on this thread.
    void stop();

    pc::MachineTime now() override;
    // No key: show the screen, take typed and scripted keys, and sleep until the next tick or at
    // most 10 ms, as the program could not see anything new before then.
    void idle() override;
    void waitForKey() override;
    void timerProgrammed() override;

private:
    void serviceHost();
    void sleepUntilTick();

    KeyFeeder& keys_;
    const radio::InputProgress& input_;
    Display& display_;
    ScriptedRunEnd end_;
    TimerWakes wakes_;
    bool running_ = false;
    timer_t timer_{};
};

}  // namespace host

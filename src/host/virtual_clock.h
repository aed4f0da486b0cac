#pragma once
// Virtual time: the machine is infinitely fast. Machine time stands still while the program
// computes and moves on only while it waits for a key, one timer interrupt at a time.
#include "host/key_script.h"
#include "host/receiver_done.h"
#include "host/scripted_run_end.h"
#include "platform/machine.h"
#include "radio/demodulator_lines.h"

namespace host {

class VirtualClock final : public pc::MachineClock {
public:
    // With endWhenScriptDone (no display to type on), a run ends by itself once the script can
    // give no more keys: a blocking read at once, a polling program 10 s after the input ended.
    // With done, the keys behind @end come as soon as the receiver has drawn all it can of the
    // input, rather than their delay after its end.
    VirtualClock(KeyFeeder& keys, const radio::InputProgress& input, bool endWhenScriptDone,
                 ReceiverDone* done = nullptr);

    pc::MachineTime now() override { return now_; }
    void idle() override;
    void waitForKey() override;

    // Runs machine time on to the next timer interrupt, delivering it and releasing due keys.
    void step();
    // The key script has keys that machine time will bring.
    bool scriptedKeysLeft() const { return !keys_.usedUp(); }

private:
    void releaseKeys();
    // Out of line, so that the look at every tick stays a comparison.
    [[gnu::noinline]] void releaseDueKeys();
    // The next keys wait for the end of the input, and may come before their delay is out.
    bool watchingTheEnd() const { return done_ != nullptr && keys_.waitsForInputEnd(); }

    KeyFeeder& keys_;
    const radio::InputProgress& input_;
    ReceiverDone* done_;
    ScriptedRunEnd end_;
    pc::MachineTime now_ = 0;
    // No key can be due before this: the keys were released for the machine time before it, and
    // the next group's gate opens no earlier.
    pc::MachineTime keysDueAt_ = 0;
    // The input's end, while keys wait for it and the receiver may be done before: until then a
    // look that finds a picture in progress goes no further.
    pc::MachineTime endWatchedAt_ = 0;
};

}  // namespace host

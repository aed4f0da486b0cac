#pragma once
// When a run with nobody at the keyboard ends by itself, in either kind of time: once the key
// script can give no more keys, a blocking key read or a prompt polling on a text screen ends it
// at once, and a polling program kQuietEndSeconds of machine time after the input ended (or
// never started).
#include <cstddef>
#include <cstdint>
#include <optional>

#include "host/key_script.h"
#include "platform/machine.h"
#include "radio/demodulator_lines.h"

namespace host {

// How long a polling program may run on once neither keys nor input can come.
constexpr double kQuietEndSeconds = 10.0;

class ScriptedRunEnd {
public:
    // Disabled, it never ends a run: someone can type.
    ScriptedRunEnd(const KeyFeeder& keys, const radio::InputProgress& input, bool enabled);

    // The program polled and found no key, at machine time now; throws RunStopped once the run
    // has been quiet for long enough. At every tick: while the script has keys to give, nothing
    // more is looked at, and since an input once started stays so, only a release of keys can
    // change that.
    void polled(pc::MachineTime now) {
        if (enabled_ && keysLeftWhileReleased_ != keys_.released()) {
            lookAtTheRun(now);
        }
    }
    // The program blocks on a key read with none waiting; throws RunStopped if none can come.
    void waitingForKey() const;

private:
    void lookAtTheRun(pc::MachineTime now);
    bool scriptExhausted() const;
    bool inputStarted() const;

    const KeyFeeder& keys_;
    const radio::InputProgress& input_;
    bool enabled_;
    std::optional<pc::MachineTime> quietSince_;
    // The script has keys left for as long as the feeder stays at this many groups released.
    static constexpr std::size_t kNotKnown = SIZE_MAX;
    std::size_t keysLeftWhileReleased_ = kNotKnown;
    mutable bool inputStarted_ = false;
};

}  // namespace host

#include "host/virtual_clock.h"

#include "host/run_stopped.h"

namespace host {

VirtualClock::VirtualClock(KeyFeeder& keys, const radio::InputProgress& input,
                           bool endWhenScriptDone)
    : keys_(keys), input_(input), endWhenScriptDone_(endWhenScriptDone) {}

void VirtualClock::releaseKeys() {
    keys_.release(now_, input_.endedAt());
}

// No key can come any more: the script is used up, or it waits for the end of an input that
// has not even started.
bool VirtualClock::scriptExhausted() const {
    return keys_.usedUp() || (keys_.waitsForInputEnd() && !input_.started());
}

void VirtualClock::step() {
    now_ = pc::nextTimerInterrupt();
    pc::runTimerInterruptsUpTo(now_);
    releaseKeys();
}

void VirtualClock::endIfQuiet() {
    if (!endWhenScriptDone_) {
        return;
    }
    const bool inputOver = input_.endedAt().has_value() && now_ >= *input_.endedAt();
    if (!(scriptExhausted() && (inputOver || !input_.started()))) {
        quietSince_.reset();
        return;
    }
    if (!quietSince_) {
        quietSince_ = now_;
    }
    if (now_ - *quietSince_ >= pc::machineTimeFromSeconds(kQuietEndSeconds)) {
        throw RunStopped{kScriptEndedExitCode,
                         "sstv: the key script is used up and the input has ended; run stopped"};
    }
}

void VirtualClock::idle() {
    releaseKeys();
    if (pc::keyWaiting()) {
        return;
    }
    step();
    endIfQuiet();
}

void VirtualClock::waitForKey() {
    releaseKeys();
    while (!pc::keyWaiting()) {
        if (endWhenScriptDone_ && scriptExhausted()) {
            throw RunStopped{kScriptEndedExitCode,
                             "sstv: the program waits for a key and the key script has none left; "
                             "run stopped"};
        }
        step();
    }
}

}  // namespace host

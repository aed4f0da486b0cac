#include "host/virtual_clock.h"

#include <algorithm>

namespace host {

VirtualClock::VirtualClock(KeyFeeder& keys, const radio::InputProgress& input,
                           bool endWhenScriptDone, ReceiverDone* done)
    : keys_(keys), input_(input), done_(done), end_(keys, input, endWhenScriptDone) {}

void VirtualClock::releaseKeys() {
    // Asked at every tick, so the answer is a time, worked out once: an input's end, once known,
    // never moves earlier, so until machine time comes near the end last seen no key behind it is
    // due and the input need not be asked.
    if (now_ < keysDueAt_) {
        return;
    }
    const std::optional<pc::MachineTime> inputEnd = input_.endedAt();
    if (watchingTheEnd() && done_->at(now_, inputEnd)) {
        keys_.openInputEndGates();
    }
    keys_.release(now_, inputEnd);
    keysDueAt_ = std::max(now_ + 1, keys_.nextMayOpenAt(inputEnd));
    if (watchingTheEnd() && inputEnd) {
        // From the input's end on, the receiver is looked at every tick until it is done.
        keysDueAt_ = std::max(now_ + 1, std::min(keysDueAt_, *inputEnd));
    }
}

void VirtualClock::step() {
    now_ = pc::runNextTimerInterrupt();
    releaseKeys();
}

void VirtualClock::idle() {
    releaseKeys();
    if (pc::keyWaiting()) {
        return;
    }
    step();
    end_.polled(now_);
}

void VirtualClock::waitForKey() {
    releaseKeys();
    while (!pc::keyWaiting()) {
        end_.waitingForKey();
        step();
    }
}

}  // namespace host

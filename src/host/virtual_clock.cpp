#include "host/virtual_clock.h"

namespace host {

VirtualClock::VirtualClock(KeyFeeder& keys, const radio::InputProgress& input,
                           bool endWhenScriptDone)
    : keys_(keys), input_(input), end_(keys, input, endWhenScriptDone) {}

void VirtualClock::releaseKeys() {
    // Keys were released for this machine time already: nothing more can be due.
    if (releasedOnce_ && releasedAt_ == now_) {
        return;
    }
    releasedOnce_ = true;
    releasedAt_ = now_;
    // An input's end, once known, never moves earlier: until machine time comes near the end
    // last seen, no key behind it is due and the input need not be asked at every tick.
    if (!keys_.nextMayOpen(now_, inputEnd_)) {
        return;
    }
    inputEnd_ = input_.endedAt();
    keys_.release(now_, inputEnd_);
}

void VirtualClock::step() {
    now_ = pc::nextTimerInterrupt();
    pc::runTimerInterruptsUpTo(now_);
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

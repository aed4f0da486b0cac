#include "host/virtual_clock.h"

#include <algorithm>

namespace host {
namespace {

// Before the input's end, how often the receiver is looked at to see whether it is done: the run
// may end up to this much later than it could, where a look at every tick would cost more than
// the ticks it saves.
constexpr pc::MachineTime kDoneLookCycles = 64 * radio::kCaptureTickCycles;

}  // namespace

VirtualClock::VirtualClock(KeyFeeder& keys, const radio::InputProgress& input,
                           bool endWhenScriptDone, ReceiverDone* done)
    : keys_(keys), input_(input), done_(done), end_(keys, input, endWhenScriptDone) {}

void VirtualClock::releaseKeys() {
    // Asked at every tick, so the answer is a time, worked out once: an input's end, once known,
    // never moves earlier, so until machine time comes near the end last seen no key behind it is
    // due and the input need not be asked.
    if (now_ >= keysDueAt_) {
        releaseDueKeys();
    }
}

void VirtualClock::releaseDueKeys() {
    if (now_ < endWatchedAt_ && !ReceiverDone::noPictureInProgress()) {
        keysDueAt_ = std::min(endWatchedAt_, now_ + kDoneLookCycles);
        return;
    }
    const std::optional<pc::MachineTime> inputEnd = input_.endedAt();
    if (watchingTheEnd() && done_->at(now_, inputEnd)) {
        keys_.openInputEndGates();
    }
    keys_.release(now_, inputEnd);
    keysDueAt_ = std::max(now_ + 1, keys_.nextMayOpenAt(inputEnd));
    endWatchedAt_ = 0;
    if (watchingTheEnd() && inputEnd) {
        // From the input's end on the receiver is looked at every tick until it is done; before
        // it now and then, and only a receiver with no picture in progress closely.
        endWatchedAt_ = *inputEnd;
        keysDueAt_ = std::max(now_ + 1, std::min(*inputEnd, now_ + kDoneLookCycles));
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

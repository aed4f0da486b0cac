#include "host/receiver_done.h"

#include "capture/capture_state.h"
#include "mode/picture_geometry.h"
#include "radio/signal_source.h"
#include "ui/main_program.h"

namespace host {
namespace {

// The line in progress holds input samples unless every sample stored in it came after the end:
// the ticks since then each store one at most (none while a sync's samples are skipped, and a
// sync restarts the line at its first sample).
int LastLineWithInput(pc::MachineTime now, pc::MachineTime inputEnd) {
    const pc::MachineTime ticksSinceEnd = (now - inputEnd) / radio::kCaptureTickCycles + 1;
    const int line = captureLineIndex;
    return writePointer.offset > ticksSinceEnd ? line : line - 1;
}

// No row still to draw shows that line or an earlier one, or the capture never moves past its
// lines.
bool DrawnThrough(int line) {
    const uint16_t row = displayRow;
    return currentRenderer == nullptr || row > lastRowIndex || yMap[row] > line ||
           LastLineOfRow(row) >= highestLineIndex;
}

}  // namespace

// No picture in progress, none about to start, every row drawn, and no start in the rest of the
// input.
bool ReceiverDone::nothingMoreToCome() const {
    if (source_ == nullptr || lines_ == nullptr || !lines_->started() ||
        captureLineIndex != highestLineIndex || startArmed != 0 ||
        !DrawnThrough(highestLineIndex)) {
        return false;
    }
    return !source_->startMayComeFrom(lines_->sourceTimeOfLastRead() + 1);
}

std::optional<pc::MachineTime> ReceiverDone::at(pc::MachineTime now,
                                                std::optional<pc::MachineTime> inputEnd) {
    if (doneAt_) {
        return doneAt_;
    }
    if (!inputEnd || now < *inputEnd) {
        if (nothingMoreToCome()) {
            lastInputLine_ = highestLineIndex;
            doneAt_ = now;
        }
        return doneAt_;
    }
    if (!lastInputLine_) {
        lastInputLine_ = LastLineWithInput(now, *inputEnd);
    }
    if (DrawnThrough(*lastInputLine_)) {
        doneAt_ = now;
    }
    return doneAt_;
}

}  // namespace host

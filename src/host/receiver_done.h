#pragma once
// When the receiver has drawn all it can of the input. Once the outputs stand at nothing, the
// capture only runs on through lines of black, so a run that wants the pictures and nothing more
// can end as soon as the line the input ended in is complete and every row showing it or an
// earlier line is drawn. Before the end, a receiver with no picture in progress draws nothing
// more unless a picture starts.
#include <cstdint>
#include <optional>

#include "capture/capture_state.h"
#include "platform/machine.h"
#include "radio/demodulator_lines.h"
#include "radio/signal_source.h"

namespace host {

class ReceiverDone {
public:
    // Given the source, the receiver is done before the input's end too where the source can
    // tell that no picture starts in the rest of it and no picture is in progress.
    ReceiverDone(radio::SignalSource* source, const radio::DemodulatorLines* lines)
        : source_(source), lines_(lines) {}

    // At a wait of the program, machine time now, with the input's end once known: the machine
    // time at which the receiver was done with the input, once it is.
    std::optional<pc::MachineTime> at(pc::MachineTime now, std::optional<pc::MachineTime> inputEnd);
    // Before the input's end only a receiver with no picture in progress can be done: the look
    // that is taken now and then.
    static bool noPictureInProgress() { return captureLineIndex == highestLineIndex; }
    // The last line that holds any of the input's samples, -1 for none; known once the input has
    // ended.
    std::optional<int> lastInputLine() const { return lastInputLine_; }

private:
    bool nothingMoreToCome() const;

    radio::SignalSource* source_;
    const radio::DemodulatorLines* lines_;
    std::optional<int> lastInputLine_;
    std::optional<pc::MachineTime> doneAt_;
};

}  // namespace host

#pragma once
// When the receiver has drawn all it can of an input that has ended: once the outputs stand at
// nothing, the capture only runs on through lines of black, so a run that wants the pictures
// and nothing more can end as soon as the line the input ended in is complete and every row
// showing it or an earlier line is drawn.
#include <cstdint>
#include <optional>

#include "platform/machine.h"

namespace host {

class ReceiverDone {
public:
    // At a wait of the program, machine time now, with the input's end once known: the machine
    // time at which the receiver was done with the input, once it is.
    std::optional<pc::MachineTime> at(pc::MachineTime now, std::optional<pc::MachineTime> inputEnd);
    // The last line that holds any of the input's samples, -1 for none; known once the input has
    // ended.
    std::optional<int> lastInputLine() const { return lastInputLine_; }

private:
    std::optional<int> lastInputLine_;
    std::optional<pc::MachineTime> doneAt_;
};

}  // namespace host

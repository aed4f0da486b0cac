#pragma once
// The demodulator box on the serial port: its three outputs reach the four modem-status inputs,
// multiplexed by RTS.
#include <optional>

#include "platform/machine.h"
#include "radio/signal_source.h"

namespace radio {

// How far the input has got, in machine time; what the host needs to end a scripted run.
class InputProgress {
public:
    virtual ~InputProgress() = default;
    // Once true, it stays true.
    virtual bool started() const = 0;
    // The machine time at which the input ends, once known; from then on it may move later
    // (the input's time origin moves on) but never earlier.
    virtual std::optional<pc::MachineTime> endedAt() const = 0;
};

class DemodulatorLines final : public pc::ModemLines, public InputProgress {
public:
    explicit DemodulatorLines(SignalSource& source) : source_(source) {}

    // RTS off: CTS = not sync, DSR = not start, RI = DCD = 1. RTS on: the level's bits 0 to 3 on
    // CTS, DSR, RI, DCD.
    uint8_t status(uint8_t modemControl, pc::MachineTime t) override;

    // From the first status read on.
    bool started() const override { return holding(); }
    std::optional<pc::MachineTime> endedAt() const override;
    // Machine time of the first status read (source time 0); 0 before it.
    pc::MachineTime origin() const { return origin_; }
    // Source time of the latest status read: in virtual time, at a wait of the program, the time
    // of the tick that just ran; 0 before the first read.
    pc::MachineTime sourceTimeOfLastRead() const { return holding() ? heldAt() - origin_ : 0; }

private:
    // The source asked at machine time t, and the register held as it reads there with RTS off
    // and on.
    void readSourceAt(pc::MachineTime t);

    SignalSource& source_;
    pc::MachineTime origin_ = 0;  // machine time of the first status read: source time 0
    mutable std::optional<pc::MachineTime> end_;  // source time
};

}  // namespace radio

#include "radio/demodulator_lines.h"

#include "platform/ports.h"

namespace radio {

uint8_t DemodulatorLines::status(uint8_t modemControl, pc::MachineTime t) {
    // A tick reads the register twice at one machine time; the source is asked once.
    if (!holdsStatusAt(t)) {
        readSourceAt(t);
    }
    return heldStatus(modemControl);
}

void DemodulatorLines::readSourceAt(pc::MachineTime t) {
    // The source's time runs in whole capture ticks. The timer's count restarts when the program
    // programs it: in virtual time at a tick's own time, in real time wherever the program's work
    // has got to. A restart between two ticks holds the source back by that fraction of a tick,
    // so that real time samples the signal where virtual time does. A read one tick after the
    // last is on the same whole ticks already, which spares the division at nearly every tick.
    if (!holding()) {
        origin_ = t;  // the first read: the source starts
    } else if (t - heldAt() != kCaptureTickCycles) {
        origin_ += (t - origin_) % kCaptureTickCycles;
    }
    const DemodulatorOutputs outputs = source_.outputsAt(t - origin_);
    holdStatus(t,
               static_cast<uint8_t>((outputs.sync != 0 ? 0 : kModemStatusCts) |
                                    (outputs.start != 0 ? 0 : kModemStatusDsr) | kModemStatusRi |
                                    kModemStatusDcd),
               static_cast<uint8_t>((outputs.level & 0x0F) << 4));
}

std::optional<pc::MachineTime> DemodulatorLines::endedAt() const {
    if (!started()) {
        return std::nullopt;
    }
    // Asked at every wait of the program; an end once known stays.
    if (!end_) {
        end_ = source_.endTime();
    }
    if (!end_) {
        return std::nullopt;
    }
    return origin_ + *end_;
}

}  // namespace radio

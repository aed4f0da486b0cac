#include "radio/demodulator_lines.h"

#include <array>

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
    // last is on the same whole ticks already, which spares the division; it is a run of ticks,
    // whose readings the source is asked for at once, as far ahead as it can tell them.
    std::size_t ahead = 1;
    if (!holding()) {
        origin_ = t;  // the first read: the source starts
    } else if (t - heldAt() != kCaptureTickCycles) {
        origin_ += (t - origin_) % kCaptureTickCycles;
    } else {
        ahead = kHeldTicks;
    }
    std::array<DemodulatorOutputs, kHeldTicks> outputs;
    const std::size_t count =
        source_.outputsOnTicks(t - origin_, kCaptureTickCycles, ahead, outputs.data());
    HeldReadings* readings = heldRun();
    for (std::size_t k = 0; k < count; ++k) {
        const DemodulatorOutputs o = outputs[k];
        readings[k] = {static_cast<uint8_t>((o.sync != 0 ? 0 : kModemStatusCts) |
                                            (o.start != 0 ? 0 : kModemStatusDsr) | kModemStatusRi |
                                            kModemStatusDcd),
                       static_cast<uint8_t>((o.level & 0x0F) << 4)};
    }
    holdStatus(t, kCaptureTickCycles, count);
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

#include "radio/demodulator_lines.h"

#include <array>

#include "platform/ports.h"
#include "radio/demodulator.h"

namespace radio {
namespace {

// RTS off: CTS = not sync, DSR = not start, RI = DCD = 1. RTS on: the level's bits 0 to 3 on
// CTS, DSR, RI, DCD.
constexpr pc::ModemLines::HeldReadings ReadingsOf(DemodulatorOutputs o) {
    return {static_cast<uint8_t>((o.sync != 0 ? 0 : kModemStatusCts) |
                                 (o.start != 0 ? 0 : kModemStatusDsr) | kModemStatusRi |
                                 kModemStatusDcd),
            static_cast<uint8_t>((o.level & 0x0F) << 4)};
}

// Of every packed byte: a table look-up per tick.
constexpr std::array<pc::ModemLines::HeldReadings, 64> kReadingsOfPacked = [] {
    std::array<pc::ModemLines::HeldReadings, 64> table{};
    for (std::size_t packed = 0; packed < table.size(); ++packed) {
        table[packed] = ReadingsOf(UnpackOutputs(static_cast<uint8_t>(packed)));
    }
    return table;
}();

}  // namespace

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
    std::array<uint8_t, kHeldTicks> packed;
    const std::size_t count =
        source_.outputsOnTicks(t - origin_, kCaptureTickCycles, ahead, packed.data());
    HeldReadings* readings = heldRun();
    for (std::size_t k = 0; k < count; ++k) {
        readings[k] = kReadingsOfPacked[packed[k] & 0x3F];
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

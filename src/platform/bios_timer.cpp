// The BIOS timer handler and the diskette controller's digital output register.
#include "platform/low_memory.h"
#include "platform/machine_internal.h"
#include "platform/port_bus.h"
#include "platform/ports.h"

namespace pc {
namespace {

constexpr uint8_t kMotorBits = 0x0F;
uint8_t digitalOutput = 0;

uint8_t readDigitalOutput(void*, uint16_t) {
    return digitalOutput;
}
void writeDigitalOutput(void*, uint16_t, uint8_t value) {
    digitalOutput = value;
}

}  // namespace

void resetDiskette() {
    digitalOutput = kDisketteMotorsOff;
    claimPorts(kDisketteDigitalOutput, 1, nullptr, &readDigitalOutput, &writeDigitalOutput);
}

uint8_t disketteDigitalOutput() {
    return digitalOutput;
}

void biosTimerHandler() {
    uint32_t ticks = peekl(kBiosDataSegment, kBiosTickCount) + 1;
    // The stored count stays below a day's ticks. The flag is set to 1, not counted up, so two
    // midnights with no reader between them look like one.
    if (ticks >= kBiosTicksPerDay) {
        ticks = 0;
        pokeb(kBiosDataSegment, kBiosMidnightFlag, 1);
    }
    pokel(kBiosDataSegment, kBiosTickCount, ticks);
    // The motors go off on the step from 1 to 0 only; a count already at 0 wraps to 255 and takes
    // another 255 ticks to get there.
    const auto motorCount = static_cast<uint8_t>(peekb(kBiosDataSegment, kBiosMotorCount) - 1);
    pokeb(kBiosDataSegment, kBiosMotorCount, motorCount);
    if (motorCount == 0) {
        const uint8_t status = peekb(kBiosDataSegment, kBiosMotorStatus);
        pokeb(kBiosDataSegment, kBiosMotorStatus, status & static_cast<uint8_t>(~kMotorBits));
        outportb(kDisketteDigitalOutput, kDisketteMotorsOff);
    }
    // Without this the interrupt controller would hold back further timer interrupts.
    outportb(kPicCommand, kEndOfInterrupt);
}

}  // namespace pc

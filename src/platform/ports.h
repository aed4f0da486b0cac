#pragma once
// I/O port access of the virtual PC, and the port numbers the receiver uses.
#include <csignal>
#include <cstdint>

namespace pc {

using PortRead = uint8_t (*)(void* device, uint16_t port);
using PortWrite = void (*)(void* device, uint16_t port, uint8_t value);

// The PC decodes ten address lines for I/O; an unclaimed port reads 0xFF and ignores writes.
constexpr uint16_t kPortMask = 0x3FF;
constexpr uint8_t kOpenBus = 0xFF;
uint8_t readOpenBus(void* device, uint16_t port);
void writeOpenBus(void* device, uint16_t port, uint8_t value);

// Every slot holds functions, the open bus's where no device claims the port.
struct PortSlot {
    void* device = nullptr;
    PortRead read = &readOpenBus;
    PortWrite write = &writeOpenBus;
    // A register that only keeps what is written to it, in these bits: written without a call.
    uint8_t* latch = nullptr;
    uint8_t latchBits = 0;
};

extern PortSlot portSlots[kPortMask + 1];

// The interrupt controller's command port: an end of interrupt acknowledges the timer line.
extern volatile sig_atomic_t timerInService;
constexpr uint16_t kInterruptCommandPort = 0x20;
constexpr uint8_t kEndOfInterruptCommand = 0x20;
inline void writeInterruptCommand(uint8_t value) {
    if (value == kEndOfInterruptCommand) {
        timerInService = 0;
    }
}

}  // namespace pc

// Port access is on the capture tick's path: one table lookup and one call into the device, or
// none for a plain register, and the end of interrupt that every tick gives goes straight to the
// controller.
inline void outportb(uint16_t port, uint8_t value) {
    if (__builtin_constant_p(port) && (port & pc::kPortMask) == pc::kInterruptCommandPort) {
        pc::writeInterruptCommand(value);
        return;
    }
    const pc::PortSlot& slot = pc::portSlots[port & pc::kPortMask];
    if (slot.latch != nullptr) {
        *slot.latch = value & slot.latchBits;
        return;
    }
    slot.write(slot.device, port, value);
}

inline uint8_t inportb(uint16_t port) {
    const pc::PortSlot& slot = pc::portSlots[port & pc::kPortMask];
    return slot.read(slot.device, port);
}

constexpr uint16_t kCom1Base = 0x3F8;
constexpr uint16_t kCom2Base = 0x2F8;
constexpr uint16_t kModemControlOffset = 4;  // from the UART base
constexpr uint16_t kModemStatusOffset = 6;
constexpr uint16_t kCom1ModemControl = kCom1Base + kModemControlOffset;  // 0x3FC
constexpr uint16_t kCom2ModemControl = kCom2Base + kModemControlOffset;  // 0x2FC
constexpr uint16_t kModemStatusFromControl = kModemStatusOffset - kModemControlOffset;

// Modem-status register: the four input lines.
constexpr uint8_t kModemStatusCts = 0x10;
constexpr uint8_t kModemStatusDsr = 0x20;
constexpr uint8_t kModemStatusRi = 0x40;
constexpr uint8_t kModemStatusDcd = 0x80;

constexpr uint8_t kModemControlAllOff = 0x00;
constexpr uint8_t kModemControlRts = 0x02;

constexpr uint16_t kPicCommand = pc::kInterruptCommandPort;
constexpr uint16_t kPicMask = 0x21;
constexpr uint8_t kEndOfInterrupt = pc::kEndOfInterruptCommand;

constexpr uint16_t kPitChannel0 = 0x40;
constexpr uint16_t kPitControl = 0x43;
// Channel 0, low then high byte, mode 2 (rate generator), binary counting.
constexpr uint8_t kPitChannel0RateGenerator = 0x34;

constexpr uint16_t kDisketteDigitalOutput = 0x3F2;
constexpr uint8_t kDisketteMotorsOff = 0x0C;

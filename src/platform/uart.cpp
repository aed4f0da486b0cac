#include "platform/uart.h"

#include "platform/port_bus.h"

namespace pc {
namespace {

constexpr uint8_t kModemControlBits = 0x1F;
constexpr uint8_t kTransmitterEmpty = 0x60;
constexpr uint16_t kUartRegisters = 8;

Uart firstPort;
Uart secondPort;

}  // namespace

Uart& com1() {
    return firstPort;
}
Uart& com2() {
    return secondPort;
}

void Uart::reset(uint16_t base, ModemLines* lines) {
    base_ = base;
    lines_ = lines;
    hearsControl_ = lines != nullptr && lines->hearsControl();
    for (auto& r : registers_) {
        r = 0;
    }
    registers_[kLineStatus] = kTransmitterEmpty;
    claimPorts(base, kUartRegisters, this, &Uart::read, &Uart::write);
    // Lines that hear nothing of the register leave it a plain one.
    const auto control = static_cast<uint16_t>(base + kModemControl);
    if (hearsControl_) {
        claimPorts(control, 1, this, &Uart::read, &Uart::writeModemControl);
    } else {
        claimLatchedPort(control, this, &Uart::read, &registers_[kModemControl], kModemControlBits);
    }
    claimModemStatus();
}

void Uart::detach() {
    lines_ = nullptr;
    hearsControl_ = false;
    claimModemStatus();
}

void Uart::claimModemStatus() {
    claimPorts(static_cast<uint16_t>(base_ + kModemStatus), 1, this,
               lines_ != nullptr ? &Uart::readModemStatus : &Uart::readUnwiredStatus, &Uart::write);
}

// The register a port number selects; the bus hands on the port as the program gave it, with
// the address lines above the ten it decodes.
uint16_t Uart::registerOf(uint16_t port) const {
    return static_cast<uint16_t>(port - base_) & (kUartRegisters - 1);
}

uint8_t Uart::read(void* self, uint16_t port) {
    const auto& uart = *static_cast<const Uart*>(self);
    return uart.registers_[uart.registerOf(port)];
}

void Uart::write(void* self, uint16_t port, uint8_t value) {
    auto& uart = *static_cast<Uart*>(self);
    const uint16_t reg = uart.registerOf(port);
    if (reg != kLineStatus && reg != kModemStatus) {
        uart.registers_[reg] = value;
    }
}

uint8_t Uart::readUnwiredStatus(void* /*self*/, uint16_t /*port*/) {
    return 0;
}

uint8_t Uart::readModemStatus(void* self, uint16_t /*port*/) {
    const auto& uart = *static_cast<const Uart*>(self);
    const MachineTime t = machineTime();
    const uint8_t control = uart.modemControl();
    const uint8_t status = uart.lines_->holdsStatusAt(t) ? uart.lines_->heldStatus(control)
                                                         : uart.lines_->status(control, t);
    // Only the four input lines exist; their change bits never latch here.
    return static_cast<uint8_t>(status & 0xF0);
}

void Uart::writeModemControl(void* self, uint16_t /*port*/, uint8_t value) {
    auto& uart = *static_cast<Uart*>(self);
    uart.registers_[kModemControl] = value & kModemControlBits;
    if (uart.hearsControl_) {  // not once detached
        uart.lines_->controlWritten(uart.registers_[kModemControl]);
    }
}

}  // namespace pc

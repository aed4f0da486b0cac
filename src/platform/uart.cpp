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
    for (auto& r : registers_) {
        r = 0;
    }
    registers_[kLineStatus] = kTransmitterEmpty;
    claimPorts(base, kUartRegisters, this, &Uart::read, &Uart::write);
}

uint8_t Uart::read(void* self, uint16_t port) {
    auto& uart = *static_cast<Uart*>(self);
    const uint16_t reg = static_cast<uint16_t>(port - uart.base_);
    if (reg == kModemStatus) {
        // Only the four input lines exist; their change bits never latch here.
        return uart.lines_ != nullptr
                   ? static_cast<uint8_t>(uart.lines_->status(uart.modemControl(), machineTime()) &
                                          0xF0)
                   : 0;
    }
    return uart.registers_[reg];
}

void Uart::write(void* self, uint16_t port, uint8_t value) {
    auto& uart = *static_cast<Uart*>(self);
    const uint16_t reg = static_cast<uint16_t>(port - uart.base_);
    if (reg == kModemControl) {
        uart.registers_[reg] = value & kModemControlBits;
        if (uart.lines_ != nullptr) {
            uart.lines_->controlWritten(uart.registers_[reg]);
        }
    } else if (reg != kLineStatus && reg != kModemStatus) {
        uart.registers_[reg] = value;
    }
}

}  // namespace pc

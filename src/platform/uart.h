#pragma once
// The serial port's UART: the modem-control register holds what the program wrote; the
// modem-status register shows the modem lines of whatever is wired to the port.
#include <cstdint>

#include "platform/machine.h"

namespace pc {

class Uart {
public:
    void reset(uint16_t base, ModemLines* lines);
    void detach();
    uint8_t modemControl() const { return registers_[kModemControl]; }

private:
    static constexpr uint16_t kModemControl = 4;
    static constexpr uint16_t kLineStatus = 5;
    static constexpr uint16_t kModemStatus = 6;
    uint16_t registerOf(uint16_t port) const;
    static uint8_t read(void* self, uint16_t port);
    static void write(void* self, uint16_t port, uint8_t value);
    // The two registers that a program polls at every tick, claimed on their own.
    static uint8_t readModemStatus(void* self, uint16_t port);
    // With nothing wired to the port every input reads 0.
    static uint8_t readUnwiredStatus(void* self, uint16_t port);
    void claimModemStatus();
    static void writeModemControl(void* self, uint16_t port, uint8_t value);

    uint16_t base_ = 0;
    ModemLines* lines_ = nullptr;
    bool hearsControl_ = false;
    uint8_t registers_[8] = {};
};

Uart& com1();
Uart& com2();

}  // namespace pc

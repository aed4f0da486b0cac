#pragma once
// Timer channel 0: the programmed divisor and the schedule of its interrupts.
#include <cstdint>

#include "platform/machine.h"

namespace pc {

class Timer {
public:
    void reset();
    uint32_t period() const { return period_; }
    MachineTime nextDue() const { return nextDue_; }
    // The interrupt at nextDue() has been raised; schedule the one after it.
    void advance() { nextDue_ += period_; }

private:
    static uint8_t read(void* self, uint16_t port);
    static void write(void* self, uint16_t port, uint8_t value);
    void writeControl(uint8_t value);
    void writeDivisorByte(uint8_t value);

    uint8_t accessMode_ = 3;  // 1 low byte, 2 high byte, 3 low then high
    bool highByteNext_ = false;
    bool readHighNext_ = false;
    uint16_t divisor_ = 0;
    uint16_t latched_ = 0;
    bool latchValid_ = false;
    uint32_t period_ = 0;
    MachineTime nextDue_ = 0;
};

Timer& timer();

}  // namespace pc

/*
 * Answers programs' accesses to the timer ports from a stored schedule instead of a running
 * counter. A control write chooses how bytes are exchanged or latches the count, data writes build
 * the divisor, and data reads give the time left until the next interrupt. That count is worked
 * out on demand as nextDue_ minus machineTime(), one unit of machine time per count. reset() has
 * to run first, because it claims the ports that lead to read() and write().
 */
#include "platform/timer.h"

#include "platform/machine_internal.h"
#include "platform/port_bus.h"
#include "platform/ports.h"

namespace pc {
namespace {

constexpr uint32_t kFullCount = 65536;  // a divisor of 0
constexpr uint8_t kChannelBits = 0xC0;
constexpr uint8_t kAccessShift = 4;
constexpr uint8_t kAccessLatch = 0;
constexpr uint8_t kAccessLow = 1;
constexpr uint8_t kAccessHigh = 2;

Timer channel0;

uint32_t periodOf(uint16_t divisor) {
    return divisor == 0 ? kFullCount : divisor;
}

}  // namespace

Timer& timer() {
    return channel0;
}

void Timer::reset() {
    *this = Timer{};
    period_ = kFullCount;
    nextDue_ = machineTime() + period_;
    claimPorts(kPitChannel0, 4, this, &Timer::read, &Timer::write);
}

uint8_t Timer::read(void* self, uint16_t port) {
    auto& t = *static_cast<Timer*>(self);
    if (port != kPitChannel0) {
        return 0xFF;
    }
    uint16_t count = t.latched_;
    if (!t.latchValid_) {
        const MachineTime now = machineTime();
        count = static_cast<uint16_t>(t.nextDue_ > now ? t.nextDue_ - now : 0);
    }
    const bool high = t.accessMode_ == kAccessHigh || (t.accessMode_ == 3 && t.readHighNext_);
    if (t.accessMode_ == 3) {
        t.readHighNext_ = !t.readHighNext_;
    }
    // In low-then-high mode the flag is set after the low byte, so the latch lasts for the high
    // byte of the same count. In the single-byte modes it stays false and one read frees the
    // latch.
    if (!t.readHighNext_) {
        t.latchValid_ = false;
    }
    return static_cast<uint8_t>(high ? count >> 8 : count & 0xFF);
}

void Timer::write(void* self, uint16_t port, uint8_t value) {
    auto& t = *static_cast<Timer*>(self);
    if (port == kPitControl) {
        t.writeControl(value);
    } else if (port == kPitChannel0) {
        t.writeDivisorByte(value);
    }
}

void Timer::writeControl(uint8_t value) {
    if ((value & kChannelBits) != 0) {
        return;  // channels 1 and 2 drive nothing here
    }
    const uint8_t access = static_cast<uint8_t>((value >> kAccessShift) & 3);
    // A latch command leaves the access mode and both byte-order flags as they are.
    if (access == kAccessLatch) {
        const MachineTime now = machineTime();
        latched_ = static_cast<uint16_t>(nextDue_ > now ? nextDue_ - now : 0);
        latchValid_ = true;
        return;
    }
    accessMode_ = access;
    highByteNext_ = false;
    readHighNext_ = false;
}

void Timer::writeDivisorByte(uint8_t value) {
    bool complete = true;
    if (accessMode_ == kAccessLow) {
        divisor_ = value;
    } else if (accessMode_ == kAccessHigh) {
        divisor_ = static_cast<uint16_t>(value << 8);
    } else if (!highByteNext_) {
        divisor_ = (divisor_ & 0xFF00) | value;
        highByteNext_ = true;
        complete = false;
    } else {
        // Low byte 0x00 and then high byte 0x10 give 0x1000, a period of 4096. Until the high byte
        // arrives the old period stays in force.
        divisor_ = static_cast<uint16_t>((divisor_ & 0x00FF) | (value << 8));
        highByteNext_ = false;
    }
    if (complete) {
        // The new count takes effect at once: the next interrupt comes one period from now.
        beginRescheduling();
        period_ = periodOf(divisor_);
        nextDue_ = machineTime() + period_;
        endRescheduling();
        timerReprogrammed();
    }
}

}  // namespace pc

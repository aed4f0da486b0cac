// The interrupt flag, the vector table and the interrupt controller's timer line.
#include "platform/interrupts.h"

#include <array>
#include <csignal>

#include "platform/machine_internal.h"
#include "platform/port_bus.h"
#include "platform/ports.h"
#include "platform/timer.h"

namespace pc {
namespace {

constexpr int kVectorCount = 256;
constexpr uint8_t kTimerLineMask = 0x01;
// Ticks held while the flag is clear: far more than a program holds them off for.
constexpr std::size_t kHeldCapacity = 8192;

std::array<InterruptHandler, kVectorCount> vectors{};
volatile sig_atomic_t flagSet = 1;
volatile sig_atomic_t inService = 0;
volatile sig_atomic_t delivering = 0;
uint8_t controllerMask = 0;

std::array<MachineTime, kHeldCapacity> held{};
std::size_t heldFirst = 0;
std::size_t heldCount = 0;

volatile sig_atomic_t inHandler = 0;
MachineTime handlerTime = 0;
uint64_t delivered = 0;

uint8_t readController(void*, uint16_t port) {
    return port == kPicMask ? controllerMask : uint8_t{0};
}

void writeController(void*, uint16_t port, uint8_t value) {
    if (port == kPicMask) {
        controllerMask = value;
    } else if (value == kEndOfInterrupt) {
        inService = 0;
    }
}

bool canDeliver() {
    return flagSet != 0 && inService == 0 && delivering == 0 &&
           (controllerMask & kTimerLineMask) == 0;
}

void deliver(MachineTime scheduled) {
    flagSet = 0;
    inService = 1;
    handlerTime = scheduled;
    inHandler = 1;
    const InterruptHandler handler = vectors[kTimerVector];
    if (handler != nullptr) {
        handler();
    } else {
        inService = 0;
    }
    inHandler = 0;
    ++delivered;
    flagSet = 1;  // the return from the interrupt restores the flag
}

// Delivers held interrupts, oldest first, as long as the flag and the controller allow.
void deliverHeld() {
    while (heldCount > 0 && canDeliver()) {
        delivering = 1;
        const MachineTime t = held[heldFirst];
        heldFirst = (heldFirst + 1) % kHeldCapacity;
        --heldCount;
        deliver(t);
        delivering = 0;
    }
}

void hold(MachineTime scheduled) {
    if (heldCount == kHeldCapacity) {
        return;
    }
    held[(heldFirst + heldCount) % kHeldCapacity] = scheduled;
    ++heldCount;
}

}  // namespace

void resetInterrupts() {
    vectors.fill(nullptr);
    vectors[kTimerVector] = &biosTimerHandler;
    flagSet = 1;
    inService = 0;
    delivering = 0;
    controllerMask = 0;
    heldFirst = 0;
    heldCount = 0;
    inHandler = 0;
    handlerTime = 0;
    delivered = 0;
    claimPorts(kPicCommand, 2, nullptr, &readController, &writeController);
}

MachineTime machineTime() {
    if (inHandler != 0) {
        return handlerTime;
    }
    MachineClock* clock = machineClock();
    return clock != nullptr ? clock->now() : 0;
}

void runTimerInterruptsUpTo(MachineTime t) {
    Timer& channel = timer();
    while (channel.nextDue() <= t) {
        const MachineTime scheduled = channel.nextDue();
        channel.advance();
        if (heldCount == 0 && canDeliver()) {
            deliver(scheduled);
        } else {
            hold(scheduled);
            deliverHeld();
        }
    }
}

uint64_t timerInterruptsDelivered() {
    return delivered;
}
bool interruptFlag() {
    return flagSet != 0;
}

}  // namespace pc

void disable() {
    pc::flagSet = 0;
}

void enable() {
    pc::flagSet = 1;
    pc::deliverHeld();
}

InterruptHandler getvect(int vector) {
    return pc::vectors[static_cast<std::size_t>(vector & 0xFF)];
}

void setvect(int vector, InterruptHandler handler) {
    pc::vectors[static_cast<std::size_t>(vector & 0xFF)] = handler;
}

namespace pc {

uint32_t timerPeriod() {
    return timer().period();
}
MachineTime nextTimerInterrupt() {
    return timer().nextDue();
}

}  // namespace pc

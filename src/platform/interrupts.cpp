// The interrupt flag, the vector table and the interrupt controller's timer line.
//
// In real time the timer interrupt is raised by a signal handler that can come between any two
// instructions of the code below, so the state it shares with the main flow is written in a way
// that survives that. Held ticks are periodic, so they are a count and the time of the oldest:
// the count of ticks put in only the raiser moves, the count taken out only whoever holds the
// delivery claim, and the oldest tick's time belongs to the raiser while nothing is held and to
// the deliverer while something is. So the two flows never take the same tick, and there is no
// limit to how many are held.
#include "platform/interrupts.h"

#include <array>
#include <atomic>
#include <csignal>

#include "platform/machine_internal.h"
#include "platform/port_bus.h"
#include "platform/ports.h"
#include "platform/timer.h"

namespace pc {
namespace {

constexpr int kVectorCount = 256;
constexpr uint8_t kTimerLineMask = 0x01;

std::array<InterruptHandler, kVectorCount> vectors{};
volatile sig_atomic_t flagSet = 1;
volatile sig_atomic_t delivering = 0;
volatile sig_atomic_t rescheduling = 0;
uint8_t controllerMask = 0;

// Free-running counts: their difference is the number of ticks held.
volatile uint32_t heldIn = 0;   // moved by whoever raises the interrupt
volatile uint32_t heldOut = 0;  // moved by whoever holds the delivery claim
MachineTime oldestHeld = 0;     // the scheduled time of the tick heldOut counts next
uint32_t heldPeriod = 0;        // and the period of the schedule the held ticks belong to

uint64_t delivered = 0;

// Orders plain memory against the flags for a signal handler on this thread; costs nothing.
void fence() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

uint8_t readController(void*, uint16_t port) {
    return port == kPicMask ? controllerMask : uint8_t{0};
}

void writeController(void*, uint16_t port, uint8_t value) {
    if (port == kPicMask) {
        controllerMask = value;
    } else {
        writeInterruptCommand(value);
    }
}

bool lineOpen() {
    return flagSet != 0 && timerInService == 0 && (controllerMask & kTimerLineMask) == 0;
}

bool canDeliver() {
    return delivering == 0 && lineOpen();
}

bool anyHeld() {
    return heldIn != heldOut;
}

// Inline in the short path that virtual time takes at every tick.
[[gnu::always_inline]] inline void deliver(MachineTime scheduled) {
    flagSet = 0;
    timerInService = 1;
    timerHandlerTime = scheduled;
    inTimerHandler = 1;
    fence();
    const InterruptHandler handler = vectors[kTimerVector];
    if (handler != nullptr) {
        handler();
    } else {
        timerInService = 0;
    }
    fence();
    inTimerHandler = 0;
    ++delivered;
    flagSet = 1;  // the return from the interrupt restores the flag
}

// Delivers held interrupts, oldest first, as long as the flag and the controller allow. The
// claim keeps a signal that comes meanwhile to holding its ticks; one held after the last look
// but before the claim was given back is found by the look after it.
void deliverHeld() {
    if (delivering != 0) {
        return;  // an enable() inside a handler that is being delivered
    }
    do {
        delivering = 1;
        fence();
        while (anyHeld() && lineOpen()) {
            const MachineTime t = oldestHeld;
            oldestHeld = t + heldPeriod;
            fence();
            heldOut = heldOut + 1;
            deliver(t);
        }
        fence();
        delivering = 0;
        fence();
    } while (anyHeld() && canDeliver());
}

// The ticks held follow each other at the period of the timer's schedule, so a new one needs only
// counting; the first one held gives their time.
void hold(MachineTime scheduled, uint32_t period) {
    if (!anyHeld()) {
        oldestHeld = scheduled;
        heldPeriod = period;
        fence();
    }
    heldIn = heldIn + 1;
}

}  // namespace

void resetInterrupts() {
    vectors.fill(nullptr);
    vectors[kTimerVector] = &biosTimerHandler;
    flagSet = 1;
    timerInService = 0;
    delivering = 0;
    rescheduling = 0;
    controllerMask = 0;
    heldIn = 0;
    heldOut = 0;
    oldestHeld = 0;
    heldPeriod = 0;
    inTimerHandler = 0;
    timerHandlerTime = 0;
    delivered = 0;
    claimPorts(kPicCommand, 2, nullptr, &readController, &writeController);
}

volatile sig_atomic_t timerInService = 0;
volatile sig_atomic_t inTimerHandler = 0;
MachineTime timerHandlerTime = 0;

void runTimerInterruptsUpTo(MachineTime t) {
    if (rescheduling != 0) {
        return;  // the ticks due now belong to a count that is being replaced
    }
    Timer& channel = timer();
    while (channel.nextDue() <= t) {
        const MachineTime scheduled = channel.nextDue();
        channel.advance();
        if (!anyHeld() && canDeliver()) {
            deliver(scheduled);
        } else {
            hold(scheduled, channel.period());
            deliverHeld();
        }
    }
}

// In virtual time every tick comes this way, one at a time, and almost always to an open line.
MachineTime runNextTimerInterrupt() {
    Timer& channel = timer();
    const MachineTime scheduled = channel.nextDue();
    if (rescheduling == 0 && !anyHeld() && canDeliver()) {
        channel.advance();
        deliver(scheduled);
    } else {
        runTimerInterruptsUpTo(scheduled);
    }
    return scheduled;
}

void beginRescheduling() {
    rescheduling = 1;
    fence();
}

// No raiser runs meanwhile, and a deliverer that the write interrupts finds nothing held after it.
void endRescheduling() {
    heldOut = heldIn;
    fence();
    rescheduling = 0;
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
    pc::fence();
}

void enable() {
    pc::fence();
    pc::flagSet = 1;
    if (pc::anyHeld()) {
        pc::deliverHeld();
    }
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

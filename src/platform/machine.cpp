// Power-on of the virtual PC: every device back to its initial state.
#include "platform/machine.h"

#include "platform/low_memory.h"
#include "platform/machine_internal.h"
#include "platform/port_bus.h"
#include "platform/ports.h"
#include "platform/timer.h"
#include "platform/uart.h"
#include "platform/video_adapter.h"

namespace pc {
MachineClock* poweredClock = nullptr;

MachineClock* machineClock() {
    return poweredClock;
}

void timerReprogrammed() {
    if (poweredClock != nullptr) {
        poweredClock->timerProgrammed();
    }
}

void powerOn(const MachineSetup& setup) {
    poweredClock = setup.clock;
    // Ports are freed before any device is reset, because resets such as resetInterrupts() claim
    // theirs again and a later release would drop those claims.
    releaseAllPorts();
    resetLowMemory();
    resetInterrupts();
    timer().reset();
    com1().reset(kCom1Base, setup.com1);
    com2().reset(kCom2Base, setup.com2);
    resetDiskette();
    resetHeap(setup.heapKb);
    resetKeyboard();
    resetVideo();
    video().setMonitor(setup.monitor);
    resetProgram(setup);
    resetFiles(setup);
    // Written after resetLowMemory(), which can clear the whole image. The remainder keeps the
    // count below one day: 1,573,050 ticks are stored as 10.
    pokel(kBiosDataSegment, kBiosTickCount, setup.biosTicksAtPowerOn % kBiosTicksPerDay);
}

void powerOff() {
    // Outside a timer handler machineTime() returns 0 from here on.
    poweredClock = nullptr;
    com1().detach();
    com2().detach();
}

}  // namespace pc

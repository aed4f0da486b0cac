#pragma once
// How the devices of the virtual PC reach each other; not for the system or the host.
#include <cstdint>

#include "platform/machine.h"

namespace pc {

MachineClock* machineClock();
void timerReprogrammed();
void resetInterrupts();
void resetLowMemory();
void resetHeap(uint32_t heapKb);
void resetKeyboard();
void resetDiskette();
void resetProgram(const MachineSetup& setup);

}  // namespace pc

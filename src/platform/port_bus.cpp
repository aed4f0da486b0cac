#include "platform/port_bus.h"

namespace pc {

PortSlot portSlots[kPortMask + 1];

void releaseAllPorts() {
    for (PortSlot& slot : portSlots) {
        slot = PortSlot{};
    }
}

void claimPorts(uint16_t first, uint16_t count, void* device, PortRead read, PortWrite write) {
    for (uint32_t p = first; p < uint32_t{first} + count; ++p) {
        portSlots[p & kPortMask] = PortSlot{device, read, write};
    }
}

}  // namespace pc

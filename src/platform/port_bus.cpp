#include "platform/port_bus.h"

namespace pc {

uint8_t readOpenBus(void*, uint16_t) {
    return kOpenBus;
}
void writeOpenBus(void*, uint16_t, uint8_t) {}

PortSlot portSlots[kPortMask + 1];

void releaseAllPorts() {
    for (PortSlot& slot : portSlots) {
        slot = PortSlot{};
    }
}

void claimPorts(uint16_t first, uint16_t count, void* device, PortRead read, PortWrite write) {
    for (uint32_t p = first; p < uint32_t{first} + count; ++p) {
        // A device that only reads or only writes leaves the open bus on the other side.
        portSlots[p & kPortMask] = PortSlot{device, read != nullptr ? read : &readOpenBus,
                                            write != nullptr ? write : &writeOpenBus};
    }
}

void claimLatchedPort(uint16_t port, void* device, PortRead read, uint8_t* latch, uint8_t bits) {
    claimPorts(port, 1, device, read, nullptr);
    PortSlot& slot = portSlots[port & kPortMask];
    slot.latch = latch;
    slot.latchBits = bits;
}

}  // namespace pc

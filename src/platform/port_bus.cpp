#include "platform/port_bus.h"

#include <array>

#include "platform/ports.h"

namespace pc {
namespace {

constexpr uint8_t kOpenBus = 0xFF;
// The PC decodes ten address lines for I/O.
constexpr uint16_t kPortMask = 0x3FF;

struct PortSlot {
    void* device = nullptr;
    PortRead read = nullptr;
    PortWrite write = nullptr;
};

std::array<PortSlot, kPortMask + 1> slots;

}  // namespace

void releaseAllPorts() {
    slots.fill(PortSlot{});
}

void claimPorts(uint16_t first, uint16_t count, void* device, PortRead read, PortWrite write) {
    for (uint32_t p = first; p < uint32_t{first} + count; ++p) {
        slots[p & kPortMask] = PortSlot{device, read, write};
    }
}

}  // namespace pc

void outportb(uint16_t port, uint8_t value) {
    const auto& slot = pc::slots[port & pc::kPortMask];
    if (slot.write != nullptr) {
        slot.write(slot.device, port, value);
    }
}

uint8_t inportb(uint16_t port) {
    const auto& slot = pc::slots[port & pc::kPortMask];
    return slot.read != nullptr ? slot.read(slot.device, port) : pc::kOpenBus;
}

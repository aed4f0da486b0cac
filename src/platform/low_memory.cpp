#include "platform/low_memory.h"

#include <array>

#include "platform/machine_internal.h"

namespace pc {
namespace {

constexpr uint32_t kMemorySize = 1u << 20;
constexpr uint32_t kAddressMask = kMemorySize - 1;

// Static storage starts out zero without being touched, so that a run costs only the pages it
// writes; from the second power-on on, what the last run wrote is cleared.
std::array<uint8_t, kMemorySize> memory;
bool poweredOnBefore = false;

uint8_t* at(uint16_t segment, uint16_t offset) {
    return &memory[((uint32_t{segment} << 4) + offset) & kAddressMask];
}

}  // namespace

void resetLowMemory() {
    if (poweredOnBefore) {
        memory.fill(0);
    }
    poweredOnBefore = true;
}

}  // namespace pc

uint8_t* hostAddress(FarPointer p) {
    return pc::at(p.segment, p.offset);
}

uint8_t peekb(uint16_t segment, uint16_t offset) {
    return *pc::at(segment, offset);
}
void pokeb(uint16_t segment, uint16_t offset, uint8_t value) {
    *pc::at(segment, offset) = value;
}

// Words and double words are little-endian, as on the PC.
uint16_t peekw(uint16_t segment, uint16_t offset) {
    return static_cast<uint16_t>(peekb(segment, offset) |
                                 peekb(segment, static_cast<uint16_t>(offset + 1)) << 8);
}

void pokew(uint16_t segment, uint16_t offset, uint16_t value) {
    pokeb(segment, offset, static_cast<uint8_t>(value & 0xFF));
    pokeb(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

uint32_t peekl(uint16_t segment, uint16_t offset) {
    return peekw(segment, offset) | uint32_t{peekw(segment, static_cast<uint16_t>(offset + 2))}
                                        << 16;
}

void pokel(uint16_t segment, uint16_t offset, uint32_t value) {
    pokew(segment, offset, static_cast<uint16_t>(value & 0xFFFF));
    pokew(segment, static_cast<uint16_t>(offset + 2), static_cast<uint16_t>(value >> 16));
}

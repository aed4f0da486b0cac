#pragma once
// The I/O port bus: a plain table from port number to the device that claims it.
#include <cstdint>

#include "platform/ports.h"

namespace pc {

// Frees every port; an unclaimed port reads 0xFF and ignores writes.
void releaseAllPorts();
void claimPorts(uint16_t first, uint16_t count, void* device, PortRead read, PortWrite write);
// A port whose register only keeps the bits written to it: a write stores value & bits in latch.
void claimLatchedPort(uint16_t port, void* device, PortRead read, uint8_t* latch, uint8_t bits);

}  // namespace pc

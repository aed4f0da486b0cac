#pragma once
// The I/O port bus: a plain table from port number to the device that claims it.
#include <cstdint>

namespace pc {

using PortRead = uint8_t (*)(void* device, uint16_t port);
using PortWrite = void (*)(void* device, uint16_t port, uint8_t value);

// Frees every port; an unclaimed port reads 0xFF and ignores writes.
void releaseAllPorts();
void claimPorts(uint16_t first, uint16_t count, void* device, PortRead read, PortWrite write);

}  // namespace pc

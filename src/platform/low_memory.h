#pragma once
// Byte access to the real-mode memory image by segment and offset (BIOS data area and heap).
#include <cstdint>

uint8_t peekb(uint16_t segment, uint16_t offset);
void pokeb(uint16_t segment, uint16_t offset, uint8_t value);
uint16_t peekw(uint16_t segment, uint16_t offset);
void pokew(uint16_t segment, uint16_t offset, uint16_t value);
uint32_t peekl(uint16_t segment, uint16_t offset);
void pokel(uint16_t segment, uint16_t offset, uint32_t value);

constexpr uint16_t kBiosDataSegment = 0x0040;
constexpr uint16_t kBiosMotorStatus = 0x003F;
constexpr uint16_t kBiosMotorCount = 0x0040;
constexpr uint16_t kBiosTickCount = 0x006C;
constexpr uint16_t kBiosMidnightFlag = 0x0070;
constexpr uint32_t kBiosTicksPerDay = 0x1800B0;  // 1,573,040

// A segmented address as DOS hands it out.
struct FarPointer {
    uint16_t segment = 0;
    uint16_t offset = 0;
};

constexpr uint32_t linearAddress(FarPointer p) {
    return (uint32_t{p.segment} << 4) + p.offset;
}

// Host address of a byte of the memory image.
uint8_t* hostAddress(FarPointer p);

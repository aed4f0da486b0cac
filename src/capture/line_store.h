#pragma once
// The line store: 771 line buffers of 257 samples, each starting at offset 0 of its segment.
#include <cstdint>

#include "platform/low_memory.h"

constexpr uint16_t kLineBufferCount = 771;
constexpr uint16_t kLineBufferSize = 257;

// The address of each LineBuffer.
extern FarPointer LineTable[kLineBufferCount];
// No buffer allocated yet.
void LoadLineStoreData();

// Allocates and clears every buffer once; an exhausted heap ends the program.
void AllocateLineStore();

// The samples of buffer index.
inline uint8_t* LineBuffer(uint16_t index) {
    return hostAddress(LineTable[index]);
}

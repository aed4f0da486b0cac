#pragma once
// Runs of packed demodulator outputs that agree in some of their bits.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace radio {

// How many of the next `limit` outputs have `bits` where `mask` is set: eight at a time while
// all eight do, as most outputs of a line do.
inline size_t RunOfBits(const uint8_t* packed, size_t limit, uint8_t mask, uint8_t bits) {
    constexpr uint64_t kEachByte = 0x0101010101010101u;
    constexpr size_t kWord = sizeof(uint64_t);
    const uint64_t masks = kEachByte * mask;
    const uint64_t wanted = kEachByte * bits;
    size_t n = 0;
    for (; n + kWord <= limit; n += kWord) {
        uint64_t eight = 0;
        std::memcpy(&eight, packed + n, kWord);
        if ((eight & masks) != wanted) {
            break;
        }
    }
    while (n < limit && (packed[n] & mask) == bits) {
        ++n;
    }
    return n;
}

}  // namespace radio

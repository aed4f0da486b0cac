#pragma once
// Runs of packed demodulator outputs that agree in some of their bits.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace radio {

// How many of the next `limit` outputs have `bits` (no others) where `mask` is set: 64 and then
// eight at a time while all of them do, as most outputs of a line do.
inline size_t RunOfBits(const uint8_t* packed, size_t limit, uint8_t mask, uint8_t bits) {
    using Words = uint64_t __attribute__((vector_size(16)));
    constexpr size_t kWords = 4;
    constexpr size_t kMany = kWords * sizeof(Words);
    constexpr uint64_t kEachByte = 0x0101010101010101u;
    constexpr size_t kWord = sizeof(uint64_t);
    const uint64_t masks = kEachByte * mask;
    const uint64_t wanted = kEachByte * bits;
    size_t n = 0;
    for (; n + kMany <= limit; n += kMany) {
        Words differ{};
        for (size_t k = 0; k < kWords; ++k) {
            Words words;
            std::memcpy(&words, packed + n + k * sizeof words, sizeof words);
            differ |= words ^ wanted;
        }
        differ &= masks;
        if ((differ[0] | differ[1]) != 0) {
            break;
        }
    }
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

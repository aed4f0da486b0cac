#pragma once
// Eight pixels' colour numbers, one byte each with the leftmost pixel in the lowest byte, to and
// from one plane byte of the image format, whose bit 7 is the leftmost pixel.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace pc {

// Eight pixels of a row in memory as one word and back, the leftmost in the lowest byte.
inline uint64_t loadEightPixels(const uint8_t* pixels) {
    uint64_t word = 0;
    std::memcpy(&word, pixels, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
        word = __builtin_bswap64(word);
    }
    return word;
}

inline void storePixels(uint8_t* pixels, uint64_t word, std::size_t count) {
    if constexpr (std::endian::native == std::endian::big) {
        word = __builtin_bswap64(word);
    }
    std::memcpy(pixels, &word, count);
}

// Bit b of each of the eight colours, the first colour's in bit 7. The multiplier moves bit 8k
// to bit 63 - k, and no two of its partial products meet.
inline uint8_t planeByte(uint64_t colours, unsigned b) {
    constexpr uint64_t kBit0OfEachByte = 0x0101010101010101u;
    constexpr uint64_t kGather = 0x8040201008040201u;
    constexpr unsigned kTopByte = 56;
    return static_cast<uint8_t>((((colours >> b) & kBit0OfEachByte) * kGather) >> kTopByte);
}

// Bit 0 of each byte set where the byte is not 0: a one-bit plane's colours.
inline uint64_t litBytes(uint64_t colours) {
    constexpr uint64_t kBit0OfEachByte = 0x0101010101010101u;
    // Each step folds a byte's upper half onto its lower; what comes in from the next byte stays
    // above the bits that the next step reads.
    colours |= colours >> 4;
    colours |= colours >> 2;
    colours |= colours >> 1;
    return colours & kBit0OfEachByte;
}

// For each plane byte the eight pixels it holds as bytes 0 or 1, the leftmost in the lowest byte.
inline constexpr std::array<uint64_t, 256> kPlaneByteSpread = [] {
    std::array<uint64_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        for (unsigned k = 0; k < 8; ++k) {
            table[b] |= uint64_t{(b >> (7 - k)) & 1} << (8 * k);
        }
    }
    return table;
}();

}  // namespace pc

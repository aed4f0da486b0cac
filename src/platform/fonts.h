#pragma once
// The adapter's character generators in code page 437 order: the 8 x 8 font of graphics text and
// the 8 x 16 font of the text screen. One byte per glyph row, bit 7 leftmost. The tables are
// generated at build time from the console fonts.
#include <array>
#include <cstdint>

namespace pc {

using Glyph8x8 = std::array<uint8_t, 8>;
using Glyph8x16 = std::array<uint8_t, 16>;

extern const std::array<Glyph8x8, 256> kFont8x8;
extern const std::array<Glyph8x16, 256> kFont8x16;

}  // namespace pc

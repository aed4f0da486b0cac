// The generated fonts are in code page 437 order: block and shade characters where they belong,
// and the three 8 x 8 glyphs that the main font has in another meaning taken from the fallback.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/fonts.h"

namespace {

template <std::size_t N>
bool rowsAre(const std::array<uint8_t, N>& glyph, std::size_t from, std::size_t to, uint8_t value) {
    return std::all_of(glyph.begin() + static_cast<std::ptrdiff_t>(from),
                       glyph.begin() + static_cast<std::ptrdiff_t>(to),
                       [value](uint8_t row) { return row == value; });
}

TEST(Fonts, BlockCharactersStandAtTheirCodePage437Positions) {
    EXPECT_TRUE(rowsAre(pc::kFont8x8[219], 0, 8, 0xFF));  // full block
    EXPECT_TRUE(rowsAre(pc::kFont8x16[219], 0, 16, 0xFF));
    EXPECT_TRUE(rowsAre(pc::kFont8x8[220], 4, 8, 0xFF));  // lower half block
    EXPECT_TRUE(rowsAre(pc::kFont8x8[220], 0, 4, 0x00));
    EXPECT_TRUE(rowsAre(pc::kFont8x16[223], 0, 7, 0xFF));  // upper half block
    EXPECT_TRUE(rowsAre(pc::kFont8x16[223], 8, 16, 0x00));
    EXPECT_TRUE(rowsAre(pc::kFont8x8[' '], 0, 8, 0x00));
    EXPECT_TRUE(rowsAre(pc::kFont8x16[' '], 0, 16, 0x00));
}

// In the main 8 x 8 font positions 9B, 9D and AF hold o slash, O slash and the currency sign;
// code page 437 has the cent sign, the yen sign and the right guillemet there.
TEST(Fonts, TheThreeReplacedGlyphsAreNotTheMainFontsOwn) {
    // Cent and yen end in a short vertical stroke on the bottom row; the slashed o's do not.
    EXPECT_EQ(pc::kFont8x8[0x9B][7], 0x18);
    EXPECT_EQ(pc::kFont8x8[0x9D][7], 0x18);
    // The right guillemet points right: in its widest row the lit pixels lean right of those of
    // the left guillemet (AE), its mirror.
    for (std::size_t row = 0; row < 8; ++row) {
        uint8_t mirrored = 0;
        for (int bit = 0; bit < 8; ++bit) {
            mirrored = static_cast<uint8_t>(mirrored |
                                            (((pc::kFont8x8[0xAE][row] >> bit) & 1) << (7 - bit)));
        }
        EXPECT_EQ(pc::kFont8x8[0xAF][row], mirrored) << row;
    }
}

}  // namespace

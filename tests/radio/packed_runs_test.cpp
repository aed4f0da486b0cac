#include "radio/packed_runs.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint8_t kMask = 0x30;

// A run of outputs with the bits wanted, then one without, in a longer block whose other bits
// change from output to output: the run ends exactly there, however long it is.
TEST(RunOfBits, EndsAtTheFirstOutputThatDiffersUnderTheMask) {
    for (const uint8_t bits : {uint8_t{0x00}, uint8_t{0x10}, uint8_t{0x30}}) {
        for (const size_t run : std::vector<size_t>{0, 1, 7, 8, 9, 63, 64, 65, 127, 128, 200}) {
            std::vector<uint8_t> packed(run + 100);
            for (size_t i = 0; i < packed.size(); ++i) {
                const auto others =
                    static_cast<uint8_t>((i * 37) & static_cast<size_t>(~kMask & 0xFF));
                packed[i] = static_cast<uint8_t>(others | (i < run ? bits : bits ^ 0x20));
            }
            EXPECT_EQ(radio::RunOfBits(packed.data(), packed.size(), kMask, bits), run)
                << "bits " << int{bits} << ", run " << run;
            // A limit inside the run ends it there.
            EXPECT_EQ(radio::RunOfBits(packed.data(), run / 2, kMask, bits), run / 2);
        }
    }
}

}  // namespace

// Output letters, the video BIOS palette service and the monochrome palette of an assignment.
#include "config/output_assignment.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/machine.h"
#include "platform/video_adapter.h"

namespace {

// Checks three steps that build on one another: the bit of a single letter, the setting of one
// palette register, and the sixteen registers that a whole assignment produces. Register n holds
// the sum of the bits of the letters whose weights 8, 4, 2 and 1 make up n.
TEST(OutputLetterBit, TheSixLinesAndNothingElse) {
    struct Case {
        char letter;
        uint8_t bit;
    };
    const Case cases[] = {
        {'B', 1},  {'G', 2}, {'R', 4}, {'b', 8}, {'g', 16},
        {'r', 32}, {'x', 0}, {'1', 0}, {' ', 0}, {'\0', 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OutputLetterBit(c.letter), c.bit) << c.letter;
    }
}

TEST(SetPaletteRegister, SetsOneRegisterThroughTheVideoBios) {
    pc::powerOn({});
    // The neighbouring register is read first, because its value after power-on is not assumed
    // here, only that it survives.
    const uint8_t before = pc::video().paletteRegister(4);
    SetPaletteRegister(3, 42);
    EXPECT_EQ(pc::video().paletteRegister(3), 42);
    EXPECT_EQ(pc::video().paletteRegister(4), before);
}

using Registers = std::array<int, 16>;

Registers paletteRegisters() {
    Registers values{};
    for (int n = 0; n < 16; ++n) {
        values[static_cast<std::size_t>(n)] = pc::video().paletteRegister(n);
    }
    return values;
}

TEST(ProgramMonoPalette, ColourNLightsTheLinesOfItsWeights) {
    struct Case {
        std::string assignment;
        Registers registers;
    };
    // In GRgr colour 5 is weight 4 plus weight 1, so R gives 4, r gives 32 and register 5 holds
    // 36.
    const Case cases[] = {
        {"GRgr", {0, 32, 16, 48, 4, 36, 20, 52, 2, 34, 18, 50, 6, 38, 22, 54}},
        // The same line at weights 8 and 4 adds up: R + R is b.
        {"RRgr", {0, 32, 16, 48, 4, 36, 20, 52, 4, 36, 20, 52, 8, 40, 24, 56}},
        {"bRGB", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        // Missing positions and unknown letters are no line.
        {"GR", {0, 0, 0, 0, 4, 4, 4, 4, 2, 2, 2, 2, 6, 6, 6, 6}},
        {"", {}},
        {"xRgx", {0, 0, 16, 16, 4, 4, 20, 20, 0, 0, 16, 16, 4, 4, 20, 20}},
    };
    pc::powerOn({});
    for (const Case& c : cases) {
        // No expected palette contains 63, so a register that ProgramMonoPalette skips shows up,
        // even for the empty assignment.
        for (uint8_t n = 0; n < 16; ++n) {
            SetPaletteRegister(n, 63);
        }
        ProgramMonoPalette(c.assignment);
        EXPECT_EQ(paletteRegisters(), c.registers) << '"' << c.assignment << '"';
    }
}

}  // namespace

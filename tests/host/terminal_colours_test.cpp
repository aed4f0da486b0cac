// The text colours in a terminal: each light goes to the nearest colour the terminal has.
#include "host/terminal_colours.h"

#include <gtest/gtest.h>

namespace {

struct ColourCase {
    pc::Rgb light;
    int available;
    int expected;
};

class NearestColourOfTerminal : public testing::TestWithParam<ColourCase> {};

TEST_P(NearestColourOfTerminal, IsTheClosestOfThoseAvailable) {
    const ColourCase& c = GetParam();
    EXPECT_EQ(host::NearestTerminalColour(c.light, c.available), c.expected)
        << int{c.light.red} << "," << int{c.light.green} << "," << int{c.light.blue} << " of "
        << c.available;
}

INSTANTIATE_TEST_SUITE_P(
    Lights, NearestColourOfTerminal,
    testing::Values(ColourCase{{0, 0, 0}, 256, 0}, ColourCase{{255, 255, 255}, 256, 15},
                    // the cube's own colours, exactly
                    ColourCase{{95, 135, 175}, 256, 16 + 36 * 1 + 6 * 2 + 3},
                    ColourCase{{255, 0, 0}, 256, 9},
                    // EGA's dark blue and brown land in the cube
                    ColourCase{{0, 0, 170}, 256, 19}, ColourCase{{170, 85, 0}, 256, 130},
                    // a grey between the cube's steps is on the grey ramp
                    ColourCase{{88, 88, 88}, 256, 240},
                    // with only 16, the basic ones
                    ColourCase{{0, 0, 170}, 16, 4}, ColourCase{{85, 85, 85}, 16, 8},
                    ColourCase{{85, 255, 255}, 16, 14}, ColourCase{{255, 255, 85}, 8, 3}));

TEST(TerminalColours, CubeAndGreyRampAreTheUsualOnes) {
    EXPECT_EQ(host::TerminalColourRgb(16), (pc::Rgb{0, 0, 0}));
    EXPECT_EQ(host::TerminalColourRgb(196), (pc::Rgb{255, 0, 0}));
    EXPECT_EQ(host::TerminalColourRgb(231), (pc::Rgb{255, 255, 255}));
    EXPECT_EQ(host::TerminalColourRgb(232), (pc::Rgb{8, 8, 8}));
    EXPECT_EQ(host::TerminalColourRgb(255), (pc::Rgb{238, 238, 238}));
}

}  // namespace

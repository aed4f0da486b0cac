// The light that whole runs show, compared as colours (the golden pictures compare colour numbers
// only): a monochrome monitor on EGA in greys, the EGA palette of a black-and-white mode after a
// colour mode, and the phosphor of a two-colour screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/receiver_run.h"

namespace {

using testing_support::Configuration;
using testing_support::PngImage;
using testing_support::ReceiverRun;

pc::Rgb Grey(int fifteenths) {
    const auto level = static_cast<uint8_t>(fifteenths * 17);
    return {level, level, level};
}

std::vector<pc::Rgb> PaletteAfter(const Configuration& config, const std::string& keys,
                                  host::Phosphor phosphor = host::Phosphor::White) {
    ReceiverRun run(config);
    run.phosphor = phosphor;
    EXPECT_EQ(run.Run(run.LineInput("200 0 0 0\n"), keys), 0);
    return run.Snapshot().palette;
}

// Colour n lights the lines of the weights that make up n, and the monitor adds up the weights
// of the lines it is wired to, so a sound assignment shows grey n; a letter named twice, or
// missing, shows where the staircase breaks.
TEST(ScreenColours, AMonochromeMonitorOnEgaShowsGreys) {
    struct Case {
        const char* assignment;
        std::vector<int> greys;  // colour numbers 0 to 15, in fifteenths of white
    };
    const std::vector<int> staircase = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const Case cases[] = {
        {"GRgr", staircase},
        {"bBrR", staircase},
        // R carries 8 and 4; where both are lit their bits add up to b, which carries nothing.
        {"RRgr", {0, 1, 2, 3, 12, 13, 14, 15, 12, 13, 14, 15, 0, 1, 2, 3}},
        // Only weight 8 has a line.
        {"G", {0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, 8, 8, 8, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment);
        for (const char* mode : {"l", "c"}) {
            const std::vector<pc::Rgb> palette = PaletteAfter(
                {3, 1, 1, c.assignment, 1}, std::string("{Enter} ") + mode + " @end q");
            ASSERT_EQ(palette.size(), 16u);
            for (int n = 0; n < 16; ++n) {
                EXPECT_EQ(palette[static_cast<std::size_t>(n)],
                          Grey(c.greys[static_cast<std::size_t>(n)]))
                    << "mode " << mode << ", colour " << n;
            }
        }
    }
}

// A black-and-white mode after a colour mode with its orders stepped shows the plain EGA palette
// again, as a first black-and-white mode does.
TEST(ScreenColours, TheEgaPaletteComesBackInABlackAndWhiteModeAfterAColourMode) {
    const Configuration ega{3, 1, 0, "", 1};
    const std::vector<pc::Rgb> plain = PaletteAfter(ega, "{Enter} @end q");
    const std::vector<pc::Rgb> colour = PaletteAfter(ega, "{Enter} c p @end q");
    const std::vector<pc::Rgb> back = PaletteAfter(ega, "{Enter} c p m @end q");
    ASSERT_EQ(plain.size(), 16u);
    EXPECT_NE(colour, plain) << "the colour order's palette";
    EXPECT_EQ(back, plain);
    // Register n holds n: its bits as the outputs R G B of two thirds and b of one third.
    for (int n = 0; n < 16; ++n) {
        const auto part = [n](int bit, int light) {
            return static_cast<uint8_t>((n >> bit & 1) * light);
        };
        const pc::Rgb expected{part(2, 170), part(1, 170),
                               static_cast<uint8_t>(part(0, 170) + part(3, 85))};
        EXPECT_EQ(back[static_cast<std::size_t>(n)], expected) << n;
    }
}

TEST(ScreenColours, TwoColourScreensShowTheMonitorsPhosphor) {
    struct Case {
        host::Phosphor phosphor;
        pc::Rgb lit;
    };
    const Case cases[] = {{host::Phosphor::White, {255, 255, 255}},
                          {host::Phosphor::Green, {51, 255, 51}},
                          {host::Phosphor::Amber, {255, 176, 0}}};
    for (const Case& c : cases) {
        for (const Configuration& screen :
             {Configuration{1, 4, 0, "", 1}, Configuration{7, 0, 0, "", 1}}) {
            const std::vector<pc::Rgb> palette = PaletteAfter(screen, "{Enter} @end q", c.phosphor);
            ASSERT_EQ(palette.size(), 2u);
            EXPECT_EQ(palette[0], (pc::Rgb{0, 0, 0}));
            EXPECT_EQ(palette[1], c.lit) << "driver " << screen.driver;
        }
    }
    // Sixteen-colour screens are not touched by it.
    const Configuration vga{9, 2, 0, "", 1};
    EXPECT_EQ(PaletteAfter(vga, "{Enter} @end q", host::Phosphor::Amber),
              PaletteAfter(vga, "{Enter} @end q"));
}

}  // namespace

// Stepping the colour orders: the cycle, the palette entries it loads and the one it keeps, and
// the colours the orders show on the EGA's outputs and on the VGA's order colours.
#include "render/colour_order.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/graphics.h"
#include "platform/machine.h"
#include "platform/video_adapter.h"
#include "ui/data_segment.h"

namespace {

void enter(int driver, int mode) {
    pc::powerOn({});
    LoadDataSegment();
    registerbgidriver(EGAVGA_driver);
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
}

// What mode setup leaves before it starts a colour mode in order "R G B".
void startColourMode() {
    for (int i = 0; i < 16; ++i) {
        setpalette(i, i);
    }
    colourOrder = 2;
    NextColourOrder();
}

void expectRegistersOf(const palettetype& palette, const std::string& order) {
    for (int entry = 0; entry < 15; ++entry) {
        EXPECT_EQ(pc::video().paletteRegister(entry), palette.colors[entry])
            << order << " entry " << entry;
    }
}

TEST(ColourOrder, ThreeStepsReturnToRgbAndEntry15IsNeverTouched) {
    enter(EGA, 1);
    startColourMode();
    setpalette(15, 42);
    struct Step {
        uint8_t order;
        const palettetype* palette;
        const char* name;
    };
    const Step steps[] = {
        {1, &GbrPalette, "G B R"},
        {2, &BrgPalette, "B R G"},
        {0, &RgbPalette, "R G B"},
    };
    EXPECT_EQ(colourOrder, 0);
    expectRegistersOf(RgbPalette, "R G B");
    for (const Step& step : steps) {
        NextColourOrder();
        EXPECT_EQ(colourOrder, step.order);
        expectRegistersOf(*step.palette, step.name);
        EXPECT_EQ(pc::video().paletteRegister(15), 42) << step.name;
    }
}

// The renderer's colour number has the first scan in bit 0, the second in bit 1, the third in
// bit 2; an order's name gives the colours of the three scans. Black stays black and all three
// scans lit show white in every order.
struct OrderColours {
    const char* name;
    char scanColour[3];
};

const OrderColours kOrders[] = {
    {"R G B", {'R', 'G', 'B'}},
    {"G B R", {'G', 'B', 'R'}},
    {"B R G", {'B', 'R', 'G'}},
};

bool scanShows(const OrderColours& order, int colourNumber, char primary) {
    for (int scan = 0; scan < 3; ++scan) {
        if ((colourNumber >> scan & 1) != 0 && order.scanColour[scan] == primary) {
            return true;
        }
    }
    return false;
}

// On the EGA the primaries come at two thirds and the secondary blue output adds a third of blue
// to every colour but black.
TEST(ColourOrder, EgaOutputsOfEachOrder) {
    enter(EGA, 1);
    startColourMode();
    for (const OrderColours& order : kOrders) {
        for (int c = 0; c < 8; ++c) {
            const pc::Rgb light = pc::video().colourRgb(c);
            const uint8_t secondaryBlue = c == 0 ? 0 : 85;
            EXPECT_EQ(light.red, scanShows(order, c, 'R') ? 170 : 0) << order.name << " " << c;
            EXPECT_EQ(light.green, scanShows(order, c, 'G') ? 170 : 0) << order.name << " " << c;
            EXPECT_EQ(light.blue, (scanShows(order, c, 'B') ? 170 : 0) + secondaryBlue)
                << order.name << " " << c;
        }
        NextColourOrder();
    }
}

// On VGA the palette values select DAC entries 9 to 15, which hold the order colours at full
// intensity instead of the grey ramp.
TEST(ColourOrder, VgaShowsTheOrderColoursAtFullIntensity) {
    enter(VGA, 2);
    for (int i = 0; i < 16; ++i) {
        setrgbpalette(i, 4 * i, 4 * i, 4 * i);
    }
    LoadOrderColoursIntoDac();
    startColourMode();
    for (const OrderColours& order : kOrders) {
        for (int c = 0; c < 8; ++c) {
            const pc::Rgb expected = {static_cast<uint8_t>(scanShows(order, c, 'R') ? 255 : 0),
                                      static_cast<uint8_t>(scanShows(order, c, 'G') ? 255 : 0),
                                      static_cast<uint8_t>(scanShows(order, c, 'B') ? 255 : 0)};
            EXPECT_EQ(pc::video().colourRgb(c), expected) << order.name << " " << c;
        }
        NextColourOrder();
    }
    // The panel's text colour 15 shows entry 15, now white; the grey ramp below entry 9 stays.
    EXPECT_EQ(pc::video().colourRgb(15), (pc::Rgb{255, 255, 255}));
    setpalette(15, 8);
    EXPECT_EQ(pc::video().colourRgb(15), (pc::Rgb{130, 130, 130}));
}

}  // namespace

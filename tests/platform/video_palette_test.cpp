// Colour numbers to light: EGA palette register bits, VGA DAC entries, two-colour screens, and the
// text colours through the same registers.
#include <optional>

#include "platform/graphics.h"
#include "platform/video_adapter.h"
#include "platform/video_bios.h"
#include "screen_test_support.h"

namespace {

using pc::Rgb;
using testing_support::PoweredOn;

using Palette = PoweredOn;

TEST_F(Palette, EgaRegisterBitsAreTheSixColourOutputs) {
    struct Case {
        int value;
        Rgb light;
    };
    // Bits 0 to 2 each add 170 to blue, green and red, and bits 3 to 5 each add 85 to the same
    // three. So 20 = 4 + 16 gives red 170 with green 85, and 54 = 2 + 4 + 16 + 32 gives 255 in
    // both red and green.
    const Case cases[] = {
        {0, {0, 0, 0}},       {1, {0, 0, 170}},        {2, {0, 170, 0}},      {4, {170, 0, 0}},
        {8, {0, 0, 85}},      {16, {0, 85, 0}},        {32, {85, 0, 0}},      {20, {170, 85, 0}},
        {7, {170, 170, 170}}, {56, {85, 85, 85}},      {63, {255, 255, 255}}, {12, {170, 0, 85}},
        {54, {255, 255, 0}},  {0x40 | 9, {0, 0, 255}},  // only six bits count
    };
    ASSERT_EQ(enter(EGA, 1), grOk);
    for (const Case& c : cases) {
        setpalette(5, c.value);
        EXPECT_EQ(pc::video().colourRgb(5), c.light) << c.value;
    }
}

// The monitor hanging on the EGA's outputs adds up the weights of the lit ones; a colour monitor
// (no weights) shows the colours, and the VGA's DAC and two-colour screens are not its business.
TEST_F(Palette, AMonochromeMonitorShowsTheWeightsOfTheLitOutputs) {
    // Entry i is the weight of register bit i. The monitor's callback holds a reference to this
    // variable, so the later reset and reassignment take effect without another setMonitor.
    std::optional<pc::OutputWeights> weights = pc::OutputWeights{0, 8, 4, 0, 2, 1};  // GRgr
    pc::video().setMonitor({{51, 255, 51}, [&weights] { return weights; }});
    struct Case {
        int value;
        uint8_t grey;
    };
    // Each grey is the sum of the lit weights times 17, so the full sum of 15 reaches 255: 6
    // lights bits 1 and 2, 8 + 4 = 12, hence 204. Bits 0 and 3 weigh nothing, so 1 and 8 stay
    // black.
    const Case cases[] = {{0, 0},    {2, 136}, {4, 68}, {16, 34}, {32, 17},
                          {54, 255}, {1, 0},   {8, 0},  {36, 85}, {6, 204}};
    // The graphics pass must come first, as restorecrtmode then leaves the EGA screen it entered
    // for the text screen.
    for (const bool text : {false, true}) {
        if (text) {
            restorecrtmode();
        } else {
            ASSERT_EQ(enter(EGA, 1), grOk);
        }
        for (const Case& c : cases) {
            pc::video().setPaletteRegister(5, static_cast<uint8_t>(c.value));
            EXPECT_EQ(pc::video().colourRgb(5), (Rgb{c.grey, c.grey, c.grey}))
                << c.value << (text ? " on the text screen" : "");
        }
    }
    weights.reset();
    ASSERT_EQ(enter(EGA, 1), grOk);
    pc::video().setPaletteRegister(5, 4);
    EXPECT_EQ(pc::video().colourRgb(5), (Rgb{170, 0, 0})) << "a colour monitor";
    // With these weights any lit output would show as full white, so the plain red below proves
    // that they are ignored on the VGA.
    weights = pc::OutputWeights{15, 15, 15, 15, 15, 15};
    ASSERT_EQ(enter(VGA, 2), grOk);
    EXPECT_EQ(pc::video().colourRgb(4), (Rgb{170, 0, 0})) << "the DAC's light";
    ASSERT_EQ(enter(CGA, 4), grOk);
    EXPECT_EQ(pc::video().colourRgb(1), (Rgb{51, 255, 51})) << "the phosphor";
    EXPECT_EQ(pc::video().colourRgb(0), (Rgb{0, 0, 0}));
}

TEST_F(Palette, VgaRegistersSelectDacEntries) {
    ASSERT_EQ(enter(VGA, 2), grOk);
    // The default DAC holds the EGA colours, so the default registers look as on the EGA.
    EXPECT_EQ(pc::video().colourRgb(6), (Rgb{170, 85, 0}));
    EXPECT_EQ(pc::video().colourRgb(15), (Rgb{255, 255, 255}));

    // Components run from 0 to 63, and the expected light is the component times 255 / 63,
    // rounded: 32 gives 129.5, so 130.
    setrgbpalette(12, 63, 0, 32);
    setpalette(3, 12);
    EXPECT_EQ(pc::video().colourRgb(3), (Rgb{255, 0, 130}));
    struct Case {
        int component;
        uint8_t light;
    };
    // Only DAC entry 12 is rewritten here; colour 3 follows because its register still selects
    // that entry.
    for (const Case c :
         {Case{0, 0}, Case{1, 4}, Case{21, 85}, Case{42, 170}, Case{60, 243}, Case{63, 255}}) {
        setrgbpalette(12, c.component, c.component, c.component);
        EXPECT_EQ(pc::video().colourRgb(3), (Rgb{c.light, c.light, c.light})) << c.component;
    }
}

TEST_F(Palette, TheGreyRampOfModeSetup) {
    ASSERT_EQ(enter(IBM8514, 1), grOk);
    for (int i = 0; i < 16; ++i) {
        // Pointing each register at the entry of its own number lets the ramp be read back by
        // colour number. The largest component is 4 * 15 = 60, within the DAC's 63.
        setpalette(i, i);
        setrgbpalette(i, 4 * i, 4 * i, 4 * i);
    }
    for (int i = 1; i < 16; ++i) {
        EXPECT_GT(pc::video().colourRgb(i).red, pc::video().colourRgb(i - 1).red);
        EXPECT_EQ(pc::video().colourRgb(i).red, pc::video().colourRgb(i).blue);
    }
}

TEST_F(Palette, SetRgbPaletteActsOnlyOnDacScreens) {
    ASSERT_EQ(enter(EGA, 1), grOk);
    setrgbpalette(1, 63, 63, 63);
    EXPECT_EQ(pc::video().colourRgb(1), (Rgb{0, 0, 170}));
}

TEST_F(Palette, SetAllPaletteSetsEntriesBelowSizeAndSkipsNegatives) {
    ASSERT_EQ(enter(EGA, 0), grOk);
    palettetype palette{};
    // Entries 0 to 14 are taken, so register 15 keeps its default 63 although the array holds 55
    // for it. The -1 likewise leaves register 3 at its default.
    palette.size = 15;
    for (int i = 0; i < 16; ++i) {
        palette.colors[i] = static_cast<int8_t>(i + 40);
    }
    palette.colors[3] = -1;
    setallpalette(&palette);
    EXPECT_EQ(pc::video().paletteRegister(0), 40);
    EXPECT_EQ(pc::video().paletteRegister(3), 3);
    EXPECT_EQ(pc::video().paletteRegister(14), 54);
    EXPECT_EQ(pc::video().paletteRegister(15), 63);

    palette.size = 200;  // at most 16 entries
    setallpalette(&palette);
    EXPECT_EQ(pc::video().paletteRegister(15), 55);
}

TEST_F(Palette, TwoColourScreensShowBlackAndWhite) {
    ASSERT_EQ(enter(MCGA, 5), grOk);
    // On a screen that used the register this would turn colour 1 red; here it must stay white.
    setpalette(1, 4);
    EXPECT_EQ(pc::video().colourRgb(0), (Rgb{0, 0, 0}));
    EXPECT_EQ(pc::video().colourRgb(1), (Rgb{255, 255, 255}));
}

TEST_F(Palette, TextColoursPassThroughThePaletteRegisters) {
    EXPECT_EQ(pc::video().colourRgb(7), (Rgb{170, 170, 170}));
    Registers r;
    r.ax = 0x1000;
    // The value goes in the high byte and the register number in the low byte, making 0x2007.
    r.bx = 32 << 8 | 7;  // register 7 := secondary red
    intr(0x10, r);
    EXPECT_EQ(pc::video().paletteRegister(7), 32);
    EXPECT_EQ(pc::video().colourRgb(7), (Rgb{85, 0, 0}));
    // Other services and interrupts change nothing.
    r.ax = 0x1001;
    // Taken for the set-register service, this would put 0 in register 7. BX stays the same for
    // the interrupt 0x21 call, so the 32 read afterwards rules out both.
    r.bx = 0x0007;
    intr(0x10, r);
    r.ax = 0x1000;
    intr(0x21, r);
    EXPECT_EQ(pc::video().paletteRegister(7), 32);
    // A mode switch brings the default palette back.
    ASSERT_EQ(enter(VGA, 2), grOk);
    EXPECT_EQ(pc::video().paletteRegister(7), 7);
}

TEST_F(Palette, PaletteChangesCountAsScreenChanges) {
    ASSERT_EQ(enter(VGA, 2), grOk);
    // Read after the mode is entered, so that only the palette write can raise the count.
    const uint64_t before = pc::video().changes();
    setpalette(2, 5);
    EXPECT_GT(pc::video().changes(), before);
}

}  // namespace

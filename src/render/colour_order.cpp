/*
 * Keeps the chosen colour order and maps colour numbers 0 to 7 to it through one of three
 * palettes. Stepping the order reloads the whole palette; the DAC entries that the palette values
 * select are loaded separately.
 */
#include "render/colour_order.h"

uint8_t colourOrder;

void LoadColourOrderData() {
    colourOrder = 0;
}

// Entries 8 to 14 repeat 0 to 6; size 15 keeps entry 15, the panel's text colour, untouched.
const palettetype RgbPalette = {15, {0, 12, 10, 14, 9, 13, 11, 15, 0, 12, 10, 14, 9, 13, 11, 15}};
// RenderColourPlanes puts the first scan in bit 0, so colour 1 becomes 10 (green), colour 2
// becomes 9 (blue) and colour 4 becomes 12 (red).
const palettetype GbrPalette = {15, {0, 10, 9, 11, 12, 14, 13, 15, 0, 10, 9, 11, 12, 14, 13, 15}};
const palettetype BrgPalette = {15, {0, 9, 12, 13, 10, 11, 14, 15, 0, 9, 12, 13, 10, 11, 14, 15}};

namespace {

constexpr uint8_t kColourOrders = 3;

constexpr int kFirstOrderColour = 9;  // 8 (b) + B, the smallest non-black palette value
constexpr int kLastOrderColour = 15;
constexpr int kRedBit = 4;
constexpr int kGreenBit = 2;
constexpr int kBlueBit = 1;
constexpr int kFullIntensity = 63;

const palettetype* const kOrderPalettes[kColourOrders] = {&RgbPalette, &GbrPalette, &BrgPalette};

int component(int value, int bit) {
    return (value & bit) != 0 ? kFullIntensity : 0;
}

}  // namespace

void NextColourOrder() {
    colourOrder = static_cast<uint8_t>((colourOrder + 1) % kColourOrders);
    setallpalette(kOrderPalettes[colourOrder]);
}

void LoadOrderColoursIntoDac() {
    // Bit 3 is ignored: entry 12 is 8 + 4, red alone, and gets (63, 0, 0).
    for (int entry = kFirstOrderColour; entry <= kLastOrderColour; ++entry) {
        setrgbpalette(entry, component(entry, kRedBit), component(entry, kGreenBit),
                      component(entry, kBlueBit));
    }
}

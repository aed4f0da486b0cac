#pragma once
// The colour-order palettes of the colour modes on 16-colour screens with a colour monitor.
#include <cstdint>

#include "platform/graphics.h"

// 0 "R G B", 1 "G B R", 2 "B R G".
extern uint8_t colourOrder;
// "R G B".
void LoadColourOrderData();

extern const palettetype RgbPalette;
extern const palettetype GbrPalette;
extern const palettetype BrgPalette;

// Steps to the next order and loads its palette.
void NextColourOrder();

// VGA and IBM 8514: the palette values above select DAC entries 9 to 15; loads those entries with
// the full-intensity primaries that each value names (bit 2 red, bit 1 green, bit 0 blue).
void LoadOrderColoursIntoDac();

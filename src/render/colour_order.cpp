#include "render/colour_order.h"

uint8_t colourOrder = 0;

const palettetype RgbPalette = {15, {0, 12, 10, 14, 9, 13, 11, 15, 0, 12, 10, 14, 9, 13, 11, 15}};
const palettetype GbrPalette = {15, {0, 10, 9, 11, 12, 14, 13, 15, 0, 10, 9, 11, 12, 14, 13, 15}};
const palettetype BrgPalette = {15, {0, 9, 12, 13, 10, 11, 14, 15, 0, 9, 12, 13, 10, 11, 14, 15}};

void NextColourOrder() {}
void LoadOrderColoursIntoDac() {}

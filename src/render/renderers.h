#pragma once
// The six line renderers: each draws the display row from the line store into the image row and
// puts it on the screen at x = 1.
#include <cstdint>

void RenderBwDither();
void RenderColourDither();
void RenderBwDitherEga();
void RenderColourPlanes();
void RenderBwGrey16();
void RenderColourGrey16();

// 4 x 4 ordered dither thresholds; the threshold of column i on row r is entry (i mod 4) * 4 +
// (r mod 4).
extern const uint8_t DitherMatrix[16];

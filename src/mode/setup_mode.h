#pragma once
// Turns an SSTV mode into the capture's line geometry and rate, the picture's size and scaling
// tables, the renderer and the palette, and installs the capture tick.
#include <cstdint>

#include "mode/picture_geometry.h"

void SetupMode(uint8_t mode);

// The renderer for a kind of mode on a screen; `current` when the driver is none the table knows.
Renderer ChooseRenderer(uint8_t colour, int16_t driver, uint8_t mono, Renderer current);

// Colour orders apply: a colour mode on EGA, VGA or IBM 8514 with a colour monitor.
bool ColourOrdersApply(uint8_t colour, int16_t driver, uint8_t mono);

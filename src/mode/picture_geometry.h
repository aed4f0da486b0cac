#pragma once
// What mode setup derives from the SSTV mode and the screen, read by the capture's consumers:
// the picture's size, the scaling tables, the renderer and the image row's layout.
#include <cstdint>

constexpr int kMapEntries = 1024;

// The current SSTV mode, 0 to 5; set by start-up and the mode keys before they call SetupMode.
extern uint8_t currentSstvMode;
extern uint8_t colourMode;
extern uint16_t sampleClockDivisor;

extern uint16_t lastColumnIndex;
extern uint16_t lastRowIndex;
// Screen column -> sample position; screen row -> line buffer (the first of three in colour).
extern uint16_t xMap[kMapEntries];
extern uint16_t yMap[kMapEntries];
extern uint8_t bytesPerPlaneRow;

// The renderer that draws the display row; null until mode setup has chosen one.
using Renderer = void (*)();
extern Renderer currentRenderer;

// 1.0 at start; set once by the speed calibration to a value in (0, 1].
extern double speedFactor;

// Every variable above at its starting value.
void LoadPictureGeometryData();

#include "mode/picture_geometry.h"

uint8_t currentSstvMode = 0;
uint8_t colourMode = 0;
uint16_t sampleClockDivisor = 0;
uint16_t lastColumnIndex = 0;
uint16_t lastRowIndex = 0;
uint16_t xMap[kMapEntries] = {};
uint16_t yMap[kMapEntries] = {};
uint8_t bytesPerPlaneRow = 0;
Renderer currentRenderer = nullptr;
double speedFactor = 1.0;

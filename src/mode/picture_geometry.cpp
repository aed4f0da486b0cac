/*
 * Holds the variables that SetupMode fills and drawing code reads; speedFactor starts at 1.0
 * rather than zero because SetupMode multiplies the screen height by it, so an uncalibrated run
 * draws at full size.
 */
#include "mode/picture_geometry.h"

#include <algorithm>
#include <iterator>

// Their starting values are set by LoadPictureGeometryData.
uint8_t currentSstvMode;
uint8_t colourMode;
uint16_t sampleClockDivisor;
uint16_t lastColumnIndex;
uint16_t lastRowIndex;
uint16_t xMap[kMapEntries];
uint16_t yMap[kMapEntries];
uint8_t bytesPerPlaneRow;
Renderer currentRenderer;
double speedFactor;

void LoadPictureGeometryData() {
    currentSstvMode = 0;
    colourMode = 0;
    sampleClockDivisor = 0;
    lastColumnIndex = 0;
    lastRowIndex = 0;
    std::fill(std::begin(xMap), std::end(xMap), uint16_t{0});
    std::fill(std::begin(yMap), std::end(yMap), uint16_t{0});
    bytesPerPlaneRow = 0;
    currentRenderer = nullptr;
    speedFactor = 1.0;
}

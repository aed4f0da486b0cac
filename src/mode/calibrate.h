#pragma once
// The drawing-speed measurement at start: sets the speed factor once.
#include <cstdint>

// The DOS time of day in hundredths of a second since midnight, 0 to 8,639,999.
int32_t HundredthsNow();

// The speed factor for a test that took t hundredths: sqrt(50 / t), at most 1.0.
double SpeedFactorFor(int32_t hundredths);

// Draws the test rows from screen row 1 to the first row of line 8; returns the last row drawn.
// Every pixel is lit, but each column reads its sample through the x-map and compares it with its
// dither threshold as a renderer would, so that the test costs what drawing costs.
uint16_t DrawTestRows();
// How many samples of the last test rows lay above their threshold: the comparisons' result,
// kept where the compiler cannot drop it.
extern uint32_t testSamplesAboveThreshold;

// Gives the calibration's variables their starting values.
void LoadCalibrationData();

// Draws the test rows of the first eight lines of mode L, sets the speed factor, clears the
// screen.
void Calibrate();

#pragma once
// The drawing-speed measurement at start: sets the speed factor once.
#include <cstdint>

// The DOS time of day in hundredths of a second since midnight, 0 to 8,639,999.
int32_t HundredthsNow();

// The speed factor for a test that took t hundredths: sqrt(50 / t), at most 1.0.
double SpeedFactorFor(int32_t hundredths);

// Draws the test rows from screen row 1 to the first row of line 8; returns the last row drawn.
uint16_t DrawTestRows();

// Draws the test rows of the first eight lines of mode L, sets the speed factor, clears the
// screen.
void Calibrate();

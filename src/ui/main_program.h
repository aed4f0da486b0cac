#pragma once
// The receiver's program: configuration, start-up, calibration and the command loop.
#include <cstdint>

void MainProgram();
// The command loop's last key at its starting value.
void LoadMainProgramData();

// The last line buffer that the row's renderer reads: the row is drawn once the capture has moved
// past it.
uint16_t LastLineOfRow(uint16_t row);

// One row step of the command loop: draws the display row when its lines are complete, then
// moves on to the next row unless a picture start came meanwhile.
void DrawNextRow();

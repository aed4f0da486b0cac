#pragma once
// The receiver's program: configuration, start-up, calibration and the command loop.

void MainProgram();
// The command loop's last key at its starting value.
void LoadMainProgramData();

// One row step of the command loop: draws the display row when its lines are complete, then
// moves on to the next row unless a picture start came meanwhile.
void DrawNextRow();

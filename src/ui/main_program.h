#pragma once
// The receiver's program: configuration, start-up, calibration and the command loop.

void MainProgram();

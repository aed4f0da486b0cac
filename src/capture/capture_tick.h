#pragma once
// The timer interrupt handler that samples the demodulator, and the forced start.

void CaptureTick();
void RestartCapture();

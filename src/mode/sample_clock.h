#pragma once
// Programming timer channel 0 for the capture and giving the timer back.
#include <cstdint>

#include "platform/interrupts.h"

// Interrupt vector 8 as start-up found it.
extern InterruptHandler savedTimerVector;
// Nothing saved yet.
void LoadSampleClockData();

// Timer channel 0 at divisor (0 stands for 65536), with interrupts disabled around it.
void SetSampleClock(uint16_t divisor);
// The normal rate of about 18.2 ticks a second and the saved timer vector.
void RestoreTimer();

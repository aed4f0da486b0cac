#pragma once
// The capture's state, shared between the capture tick and the main program. The tick interrupts
// the main program anywhere, so what both touch is volatile and read as whole words.
#include <cstdint>

#include "platform/low_memory.h"

// Inputs of the current tick.
extern uint8_t syncInput;
extern uint8_t startInput;

// Start detector and line-sync edge detector; they keep their values across mode setups.
extern uint8_t lineSyncLatch;
extern uint8_t startArmed;
extern uint8_t startRunCount;
extern uint8_t skipCount;

// Passing on BIOS clock ticks.
extern uint16_t tickDividerCount;
extern uint16_t ticksPerBiosTick;

// Line geometry of the current mode, set by mode setup.
extern uint16_t halfLinePosition;
extern uint16_t samplesPerLine;
extern uint16_t highestLineIndex;

// Where the capture stands: the buffer being filled and the next sample's address, whose offset
// is the sample's position in the line.
extern volatile uint16_t captureLineIndex;
extern FarPointer writePointer;

// The configured serial port's modem-control register; modem status is two ports above.
extern uint16_t modemControlAddress;

// The next screen row to draw: advanced by the main loop, set to 0 by a picture start.
extern volatile uint16_t displayRow;

// Every variable above at its starting value.
void LoadCaptureTickData();

/*
 * Programs timer channel 0 with a divisor, low byte before high byte, and undoes it by writing
 * divisor 0 and putting savedTimerVector back.
 */
#include "mode/sample_clock.h"

#include "platform/ports.h"

InterruptHandler savedTimerVector;

void LoadSampleClockData() {
    savedTimerVector = nullptr;
}

void SetSampleClock(uint16_t divisor) {
    disable();
    outportb(kPitControl, kPitChannel0RateGenerator);
    outportb(kPitChannel0, static_cast<uint8_t>(divisor & 0xFF));
    outportb(kPitChannel0, static_cast<uint8_t>(divisor >> 8));
    enable();
}

void RestoreTimer() {
    disable();
    SetSampleClock(0);
    setvect(kTimerVector, savedTimerVector);
    enable();
}

#include "capture/capture_tick.h"

#include "capture/capture_state.h"
#include "capture/line_store.h"
#include "platform/interrupts.h"
#include "platform/low_memory.h"
#include "platform/ports.h"

// Their starting values are set by LoadCaptureTickData.
uint8_t syncInput;
uint8_t startInput;
uint8_t lineSyncLatch;
uint8_t startArmed;
uint8_t startRunCount;
uint8_t skipCount;
uint16_t tickDividerCount;
uint16_t ticksPerBiosTick;
uint16_t halfLinePosition;
uint16_t samplesPerLine;
uint16_t highestLineIndex;
volatile uint16_t captureLineIndex;
FarPointer writePointer;
uint16_t modemControlAddress;
volatile uint16_t displayRow;

void LoadCaptureTickData() {
    syncInput = 0;
    startInput = 0;
    lineSyncLatch = 0;
    startArmed = 0;
    startRunCount = 0;
    skipCount = 0;
    tickDividerCount = 0;
    ticksPerBiosTick = 0;
    halfLinePosition = 0;
    samplesPerLine = 0;
    highestLineIndex = 0;
    captureLineIndex = 0;
    writePointer = FarPointer{};
    modemControlAddress = kCom1ModemControl;
    displayRow = 0;
}

namespace {

// The start input must be present on more ticks in a row than this to arm the detector.
constexpr uint8_t kStartRunThreshold = 30;
// Samples skipped from the tick of a sync edge on: the sync pulse and its settling.
constexpr uint8_t kSamplesSkippedAfterSync = 10;
constexpr uint8_t kMotorStatusMotorBits = 0x0F;

void MoveToBuffer(uint16_t index) {
    writePointer = FarPointer{LineTable[index].segment, 0};
}

void ReadStatusInputs() {
    outportb(modemControlAddress, kModemControlAllOff);
    // Eighteen no-operation instructions let the modem-status inputs settle after RTS changed.
    __asm__ __volatile__(".rept 18\n\tnop\n\t.endr");
    const auto inputs = static_cast<uint8_t>(
        ~(inportb(static_cast<uint16_t>(modemControlAddress + kModemStatusFromControl)) >> 4));
    syncInput = inputs & 1;
    startInput = (inputs >> 1) & 1;
    outportb(modemControlAddress, kModemControlRts);
}

void DetectPictureStart() {
    if (startArmed != 0) {
        // The picture starts on the trailing edge of the start pulse.
        if (startInput == 0) {
            startArmed = 0;
            displayRow = 0;
            captureLineIndex = 0;
            MoveToBuffer(0);
        }
        return;
    }
    startRunCount = startInput != 0 ? static_cast<uint8_t>(startRunCount + 1) : uint8_t{0};
    startArmed = startRunCount > kStartRunThreshold ? 1 : 0;
}

void DetectLineSync() {
    if (lineSyncLatch != 0) {
        lineSyncLatch = syncInput;
        return;
    }
    if (syncInput == 0) {
        return;
    }
    skipCount = kSamplesSkippedAfterSync;
    lineSyncLatch = 1;
    // A sync past the middle of a line ends it early; an earlier one restarts the buffer.
    if (writePointer.offset > halfLinePosition && captureLineIndex < highestLineIndex) {
        captureLineIndex = static_cast<uint16_t>(captureLineIndex + 1);
    }
    MoveToBuffer(captureLineIndex);
}

void StoreSample() {
    if (skipCount > 0) {
        --skipCount;
        return;
    }
    const auto sample = static_cast<uint8_t>(
        inportb(static_cast<uint16_t>(modemControlAddress + kModemStatusFromControl)) >> 4);
    *hostAddress(writePointer) = sample;
    if (writePointer.offset + 1 > samplesPerLine) {
        if (captureLineIndex != highestLineIndex) {
            captureLineIndex = static_cast<uint16_t>(captureLineIndex + 1);
        }
        MoveToBuffer(captureLineIndex);
    } else {
        ++writePointer.offset;
    }
}

// Stands in for the BIOS timer handler, which no longer runs: the time of day and the diskette
// motor time-out go on at the normal rate.
void PassOnBiosTick() {
    tickDividerCount = static_cast<uint16_t>(tickDividerCount + 1);
    if (tickDividerCount != ticksPerBiosTick) {
        return;
    }
    tickDividerCount = 0;
    uint32_t biosTicks = peekl(kBiosDataSegment, kBiosTickCount) + 1;
    if (biosTicks == kBiosTicksPerDay) {
        biosTicks = 0;
        pokeb(kBiosDataSegment, kBiosMidnightFlag, 1);
    }
    pokel(kBiosDataSegment, kBiosTickCount, biosTicks);
    const auto motorCount = static_cast<uint8_t>(peekb(kBiosDataSegment, kBiosMotorCount) - 1);
    pokeb(kBiosDataSegment, kBiosMotorCount, motorCount);
    if (motorCount == 0) {
        pokeb(kBiosDataSegment, kBiosMotorStatus,
              peekb(kBiosDataSegment, kBiosMotorStatus) &
                  static_cast<uint8_t>(~kMotorStatusMotorBits));
        outportb(kDisketteDigitalOutput, kDisketteMotorsOff);
    }
}

}  // namespace

void CaptureTick() {
    ReadStatusInputs();
    DetectPictureStart();
    DetectLineSync();
    StoreSample();
    PassOnBiosTick();
    outportb(kPicCommand, kEndOfInterrupt);
}

void RestartCapture() {
    disable();
    displayRow = 0;
    captureLineIndex = 0;
    MoveToBuffer(0);
    enable();
}

/*
 * Puts a powered-on machine into the state where each timer interrupt runs the capture tick on a
 * scripted line. The constructor parses the script, powers on, loads the data segment and installs
 * the capture; ticks then moves the machine from one timer interrupt to the next, and BufferDigits
 * reads what has landed in the line store.
 */
#include "support/capture_rig.h"

#include "capture/capture_state.h"
#include "capture/capture_tick.h"
#include "capture/line_store.h"
#include "platform/interrupts.h"
#include "platform/machine.h"
#include "platform/ports.h"
#include "radio/line_script.h"
#include "ui/data_segment.h"

namespace testing_support {

void InstallCapture(CaptureGeometry geometry) {
    AllocateLineStore();
    samplesPerLine = geometry.samplesPerLine;
    halfLinePosition = static_cast<uint16_t>(geometry.samplesPerLine / 2);
    highestLineIndex = geometry.highestLineIndex;
    ticksPerBiosTick = 125;
    captureLineIndex = highestLineIndex;
    writePointer = LineTable[highestLineIndex];
    modemControlAddress = kCom1ModemControl;
    outportb(kPitControl, kPitChannel0RateGenerator);
    outportb(kPitChannel0, static_cast<uint8_t>(radio::kCaptureTickCycles & 0xFF));
    // The reload value goes to the one channel port as low byte, then high byte.
    outportb(kPitChannel0, static_cast<uint8_t>(radio::kCaptureTickCycles >> 8));
    setvect(kTimerVector, &CaptureTick);
}

CaptureRig::CaptureRig(const std::string& lineScript, CaptureGeometry geometry)
    : source_(radio::ParseLineScript(lineScript, "test")),
      lines_(std::make_unique<radio::DemodulatorLines>(*source_)) {
    pc::MachineSetup setup;
    setup.com1 = lines_.get();
    // Both ports share the one set of lines, so either shows the script.
    setup.com2 = lines_.get();
    pc::powerOn(setup);
    LoadDataSegment();
    InstallCapture(geometry);
    displayRow = 480;
}

CaptureRig::~CaptureRig() {
    // Runs before the members are destroyed, so the machine is set up afresh without their raw
    // pointers.
    pc::powerOn(pc::MachineSetup{});
}

void CaptureRig::ticks(int n) {
    for (int i = 0; i < n; ++i) {
        pc::runTimerInterruptsUpTo(pc::nextTimerInterrupt());
    }
}

std::string BufferDigits(uint16_t index, int count) {
    static const char* const kDigits = "0123456789ABCDEF";
    std::string out;
    const uint8_t* buffer = LineBuffer(index);
    for (int i = 0; i < count; ++i) {
        // Only the low four bits show: 0x1A gives A.
        out += kDigits[buffer[i] & 0x0F];
    }
    return out;
}

}  // namespace testing_support

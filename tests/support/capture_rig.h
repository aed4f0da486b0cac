#pragma once
// A powered-on machine with the capture tick installed at the capture rate, fed by a line
// script, as mode setup would leave it for one mode.
#include <memory>
#include <string>

#include "radio/demodulator_lines.h"
#include "radio/signal_source.h"

namespace testing_support {

struct CaptureGeometry {
    uint16_t samplesPerLine = 128;
    uint16_t highestLineIndex = 128;
};

// The capture tick installed at the capture rate on a machine already powered on, and the
// capture parked at the highest line index, as mode setup leaves them for one mode.
void InstallCapture(CaptureGeometry geometry = {});

class CaptureRig {
public:
    // Powers on, allocates the line store and parks the capture at the highest line index.
    explicit CaptureRig(const std::string& lineScript, CaptureGeometry geometry = {});
    ~CaptureRig();

    // Runs n capture ticks.
    void ticks(int n);

private:
    std::unique_ptr<radio::SignalSource> source_;
    std::unique_ptr<radio::DemodulatorLines> lines_;
};

// The samples of a line buffer, as a string of hex digits, positions [0, count).
std::string BufferDigits(uint16_t index, int count);

}  // namespace testing_support

#pragma once
// The timeline of one SSTV picture as sent: the start tone, the line syncs and every pixel of every
// sent line, and what an ideal demodulator makes of it.
#include <cstdint>
#include <vector>

#include "platform/machine.h"
#include "radio/signal_source.h"

namespace radio {

// Time on the transmission's own clock. In units of 1/51200 s every edge of every mode is a whole
// number (5 ms = 256, a pixel 23 or 24), so edges never drift by rounding.
using SendTime = int64_t;
inline constexpr SendTime kSendUnitsPerSecond = 51200;

inline constexpr double kSyncHz = 1200.0;
inline constexpr double kBlackHz = 1500.0;
inline constexpr double kWhiteHz = 2300.0;
inline constexpr double kHzPerLevel = (kWhiteHz - kBlackHz) / 15.0;

inline constexpr SendTime kStartToneUnits = 1536;  // 30 ms
inline constexpr SendTime kLineSyncUnits = 256;    // 5 ms
inline constexpr SendTime kStartHoldUnits = 512;   // sync unbroken for 10 ms raises start

constexpr double LevelFrequency(int level) {
    return kBlackHz + level * kHzPerLevel;
}

// A stretch of constant frequency.
struct Segment {
    SendTime begin = 0;
    SendTime end = 0;
    bool sync = false;  // the start tone or a line sync
    uint8_t level = 0;  // the pixel's level; 0 during sync
    double frequency() const { return sync ? kSyncHz : LevelFrequency(level); }
};

class Transmission {
public:
    // levels: the mode's sent lines of samplesPerLine levels (0 to 15) each, line after line;
    // colour modes send each picture line as its red, green and blue scans. Fewer lines than the
    // mode's make a picture whose sending broke off.
    Transmission(int mode, std::vector<uint8_t> levels);

    int mode() const { return mode_; }
    int sentLines() const { return sentLines_; }
    int samplesPerLine() const { return samplesPerLine_; }
    uint8_t level(int line, int pixel) const;
    SendTime duration() const;

    // Edges. Line 0's sync is the start tone from time 0; pixel samplesPerLine is the video's end.
    SendTime syncBegin(int line) const;
    SendTime videoBegin(int line) const;
    SendTime pixelBegin(int line, int pixel) const;

    // The segment that covers t, for 0 <= t < duration().
    Segment segmentAt(SendTime t) const;
    // What an ideal demodulator delivers at t; 0, 0, 0 outside the transmission.
    DemodulatorOutputs outputsAt(SendTime t) const;

private:
    int mode_;
    int sentLines_;
    int samplesPerLine_;
    SendTime lineUnits_;
    SendTime pixelUnits_;
    std::vector<uint8_t> levels_;
};

// Source time in timer input cycles to send time, rounded down.
constexpr SendTime SendTimeFromMachineTime(pc::MachineTime t) {
    // 51200 / 1,193,181.6 reduced: 64000 / 1,491,477.
    return static_cast<SendTime>(t * 64000 / 1491477);
}

// Pictures sent on a grid: the shortest whole number of grid steps that holds length.
constexpr SendTime PeriodOnGrid(SendTime length, SendTime grid) {
    return (length + grid - 1) / grid * grid;
}

// Send time to source time, rounded up: the first cycle at or after it.
constexpr pc::MachineTime MachineTimeFromSendTime(SendTime t) {
    return (static_cast<pc::MachineTime>(t) * 1491477 + 63999) / 64000;
}

}  // namespace radio

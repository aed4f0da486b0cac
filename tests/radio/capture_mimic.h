#pragma once
// Samples a signal source the way the receiver's capture tick does: every 524 timer cycles, start
// armed after more than 30 ticks and fired on the first tick without it, line sync on its leading
// edge, 10 ticks skipped after an edge, samplesPerLine + 1 samples a line.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "mode/mode_table.h"
#include "radio/signal_source.h"

namespace testing_support {

using namespace radio;

inline constexpr uint64_t kNeverStored = ~uint64_t{0};

struct CaptureResult {
    int starts = 0;                           // pictures started
    uint64_t lastStartTick = 0;               // the tick on which the last picture started
    int longestStartRun = 0;                  // most ticks in a row with the start output on
    uint16_t finalLine = 0;                   // the capture line index at the end
    std::vector<std::vector<uint8_t>> lines;  // the line store as it ends up
    // The tick on which each sample of the line store was stored since the last picture start.
    std::vector<std::vector<uint64_t>> storedAt;
};

inline CaptureResult Capture(SignalSource& source, int mode, uint64_t ticks) {
    const ModeEntry& e = kModeTable[static_cast<size_t>(mode)];
    const uint16_t samplesPerLine = e.samplesPerLine;
    const uint16_t halfLine = samplesPerLine / 2;
    const uint16_t highest = e.sentLines;
    CaptureResult r;
    r.lines.assign(highest + 1u, std::vector<uint8_t>(samplesPerLine + 1u, 0));
    r.storedAt.assign(highest + 1u, std::vector<uint64_t>(samplesPerLine + 1u, kNeverStored));
    uint16_t line = highest;
    uint16_t position = 0;
    bool armed = false;
    uint8_t runCount = 0;
    bool latch = false;
    int skip = 0;
    int startRun = 0;
    for (uint64_t tick = 0; tick < ticks; ++tick) {
        const DemodulatorOutputs out = source.outputsAt(tick * kCaptureTickCycles);
        startRun = out.start ? startRun + 1 : 0;
        r.longestStartRun = startRun > r.longestStartRun ? startRun : r.longestStartRun;
        if (armed) {
            if (!out.start) {
                armed = false;
                line = 0;
                position = 0;
                ++r.starts;
                r.lastStartTick = tick;
                for (auto& row : r.storedAt) {
                    std::fill(row.begin(), row.end(), kNeverStored);
                }
            }
        } else {
            runCount = out.start ? static_cast<uint8_t>(runCount + 1) : 0;
            armed = runCount > 30;
        }
        if (!latch && out.sync) {
            skip = 10;
            latch = true;
            if (position > halfLine && line < highest) {
                ++line;
            }
            position = 0;
        } else if (latch) {
            latch = out.sync != 0;
        }
        if (skip > 0) {
            --skip;
            continue;
        }
        r.lines[line][position] = out.level;
        r.storedAt[line][position] = tick;
        if (position + 1 > samplesPerLine) {
            if (line != highest) {
                ++line;
            }
            position = 0;
        } else {
            ++position;
        }
    }
    r.finalLine = line;
    return r;
}

}  // namespace testing_support

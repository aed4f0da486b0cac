/*
 * Holds a picture as checked levels and tells by arithmetic alone what is being sent at any time,
 * so times may be asked in any order. The constructor fixes the line and pixel lengths of the
 * mode; syncBegin, videoBegin and pixelBegin turn positions into times, and segmentAt goes the
 * other way. outputsAt checks the range, then makes a segment into the outputs of an ideal
 * demodulator.
 */
#include "radio/transmission.h"

#include <stdexcept>

#include "mode/mode_table.h"

namespace radio {
namespace {

// Where line 0's sync would begin if it were an ordinary 5 ms sync: the 30 ms start tone ends
// where that sync would, so line k's sync begins k line times after this origin.
constexpr SendTime kLineOrigin = kStartToneUnits - kLineSyncUnits;

// Adding a half before the cast, which cuts off the fraction, rounds a positive time to the
// nearest unit.
SendTime UnitsOf(double seconds) {
    return static_cast<SendTime>(seconds * static_cast<double>(kSendUnitsPerSecond) + 0.5);
}

}  // namespace

Transmission::Transmission(int mode, std::vector<uint8_t> levels) : mode_(mode) {
    if (mode < 0 || mode >= kModeCount) {
        throw std::invalid_argument("SSTV mode out of range");
    }
    const ModeEntry& entry = kModeTable[static_cast<size_t>(mode)];
    samplesPerLine_ = entry.samplesPerLine;
    lineUnits_ = UnitsOf(entry.lineTime);
    pixelUnits_ = (lineUnits_ - kLineSyncUnits) / samplesPerLine_;
    const size_t lines = levels.size() / static_cast<size_t>(samplesPerLine_);
    // Fewer lines than the mode sends are accepted, as a picture that breaks off early, but not
    // none, too many or a part of a line.
    if (lines == 0 || lines > entry.sentLines ||
        levels.size() % static_cast<size_t>(samplesPerLine_) != 0) {
        throw std::invalid_argument("picture does not match the mode's sent lines and samples");
    }
    sentLines_ = static_cast<int>(lines);
    for (const uint8_t v : levels) {
        if (v > 15) {
            throw std::invalid_argument("level above 15");
        }
    }
    levels_ = std::move(levels);
}

uint8_t Transmission::level(int line, int pixel) const {
    return levels_[static_cast<size_t>(line) * static_cast<size_t>(samplesPerLine_) +
                   static_cast<size_t>(pixel)];
}

SendTime Transmission::duration() const {
    return kLineOrigin + sentLines_ * lineUnits_;
}

SendTime Transmission::syncBegin(int line) const {
    return line == 0 ? 0 : kLineOrigin + line * lineUnits_;
}

SendTime Transmission::videoBegin(int line) const {
    return kLineOrigin + line * lineUnits_ + kLineSyncUnits;
}

SendTime Transmission::pixelBegin(int line, int pixel) const {
    return videoBegin(line) + pixel * pixelUnits_;
}

// t must be from 0 to below duration(), as outputsAt ensures; a later t would index past the
// levels. Once the start tone is dealt with, sinceOrigin is at least kLineSyncUnits, so the
// division below never meets a negative time.
Segment Transmission::segmentAt(SendTime t) const {
    if (t < kStartToneUnits) {
        return {0, kStartToneUnits, true, 0};
    }
    const SendTime sinceOrigin = t - kLineOrigin;
    const int line = static_cast<int>(sinceOrigin / lineUnits_);
    const SendTime intoLine = sinceOrigin % lineUnits_;
    if (intoLine < kLineSyncUnits) {
        return {syncBegin(line), videoBegin(line), true, 0};
    }
    const int pixel = static_cast<int>((intoLine - kLineSyncUnits) / pixelUnits_);
    const SendTime begin = pixelBegin(line, pixel);
    return {begin, begin + pixelUnits_, false, level(line, pixel)};
}

DemodulatorOutputs Transmission::outputsAt(SendTime t) const {
    if (t < 0 || t >= duration()) {
        return {};
    }
    const Segment segment = segmentAt(t);
    DemodulatorOutputs out;
    out.sync = segment.sync ? 1 : 0;
    // The start output rises only after the tone has lasted kStartHoldUnits and falls with it; a
    // sync shorter than that never raises it.
    out.start = (segment.sync && t - segment.begin >= kStartHoldUnits) ? 1 : 0;
    out.level = segment.level;
    return out;
}

}  // namespace radio

#include "radio/picture_lookahead.h"

#include <algorithm>
#include <cmath>

#include "mode/mode_table.h"
#include "radio/demodulator.h"
#include "radio/packed_runs.h"

namespace radio {
namespace {

constexpr double kShortLineSeconds = 0.0625;
constexpr double kLongLineSeconds = 0.125;
// The start tone is the first line's sync: line k's sync begins this long after the tone's
// beginning plus k line times (a 30 ms tone ends where a 5 ms sync would).
constexpr double kLineOriginSeconds = 0.025;
// The capture takes a start after 31 ticks of the start output.
constexpr double kStartHoldSeconds = 31.0 * kCaptureTickCycles / 1193181.6;
// A line sync is 5 ms; shorter and longer pulses are noise or a start tone.
constexpr double kMinPulseSeconds = 0.003;
constexpr double kMaxPulseSeconds = 0.008;
// A sync after this many lines without one belongs to no picture: noise after the end.
constexpr int kMaxMissedLines = 8;
// The last line counted has syncs on at least half of the lines of this run before it.
constexpr int kRunLines = 8;
// How far from its place on a grid a sync may lie and still count.
constexpr double kToleranceSeconds = 0.006;
// A picture is over once no sync has come for eight long lines.
constexpr double kEndGapSeconds = 8 * kLongLineSeconds;
// Lines that a picture's end may lose to noise or a late sync and still count as whole.
constexpr int kLineSlack = 4;
constexpr int kMinLines = 8;
// The grid period may follow a sender's clock this far off.
constexpr double kMaxClockError = 0.02;
// The syncs of a long-line picture fall only on the even points of the short grid.
constexpr int kOddShare = 4;
// Before its end a picture's line period counts as beyond doubt after this many syncs, when
// about every other one falls on an odd point of the short grid, or hardly any does.
constexpr int kClearHits = 16;
constexpr int kClearShortShare = 3;
constexpr int kClearLongShare = 16;

// The sync and start bits of a packed output.
constexpr uint8_t kEventBits = PackOutputs({1, 1, 0});

uint64_t Outputs(double seconds, double rate) {
    return static_cast<uint64_t>(std::llround(seconds * rate));
}

int LargestMode(bool shortLines) {
    const double period = shortLines ? kShortLineSeconds : kLongLineSeconds;
    int largest = -1;
    for (int mode = 0; mode < kModeCount; ++mode) {
        const ModeEntry& entry = kModeTable[static_cast<size_t>(mode)];
        if (entry.lineTime == period &&
            (largest < 0 || entry.sentLines > kModeTable[static_cast<size_t>(largest)].sentLines)) {
            largest = mode;
        }
    }
    return largest;
}

}  // namespace

int ModeForLines(bool shortLines, int lines) {
    if (lines < kMinLines) {
        return -1;
    }
    const double period = shortLines ? kShortLineSeconds : kLongLineSeconds;
    int best = -1;
    for (int mode = 0; mode < kModeCount; ++mode) {
        const ModeEntry& entry = kModeTable[static_cast<size_t>(mode)];
        // The shortest picture that holds the lines seen.
        if (entry.lineTime == period && entry.sentLines + kLineSlack >= lines &&
            (best < 0 || entry.sentLines < kModeTable[static_cast<size_t>(best)].sentLines)) {
            best = mode;
        }
    }
    return best >= 0 ? best : LargestMode(shortLines);
}

bool ModeCertain(bool shortLines, int lines) {
    const int mode = ModeForLines(shortLines, lines);
    if (mode < 0) {
        return false;
    }
    return mode == LargestMode(shortLines) ||
           lines + kLineSlack >= kModeTable[static_cast<size_t>(mode)].sentLines;
}

int PictureLookahead::Grid::lastLine() const {
    for (int k = lastK; k >= 1; --k) {
        if (!hitAt[static_cast<std::size_t>(k)]) {
            continue;
        }
        int near = 0;
        for (int j = std::max(1, k - kRunLines + 1); j <= k; ++j) {
            near += hitAt[static_cast<std::size_t>(j)] ? 1 : 0;
        }
        if (near >= std::min(k, kRunLines) / 2) {
            return k;
        }
    }
    return 0;
}

PictureLookahead::PictureLookahead(double outputsPerSecond)
    : rate_(outputsPerSecond),
      startHold_(std::max<uint64_t>(1, Outputs(kStartHoldSeconds, outputsPerSecond))),
      minPulse_(Outputs(kMinPulseSeconds, outputsPerSecond)),
      maxPulse_(Outputs(kMaxPulseSeconds, outputsPerSecond)),
      endGap_(Outputs(kEndGapSeconds, outputsPerSecond)),
      longest_(Outputs(kLongLineSeconds * (kModeTable.back().sentLines + 2 * kLineSlack),
                       outputsPerSecond)),
      tolerance_(kToleranceSeconds * outputsPerSecond) {}

void PictureLookahead::feed(const uint8_t* packed, size_t count, const SignalMeasures& measures) {
    // Outputs whose sync and start are those of the one before change nothing but the counts,
    // until the start output has been on for the hold or the open picture has run out of time:
    // those are stepped over.
    size_t i = 0;
    while (i < count) {
        const uint8_t bits = packed[i] & kEventBits;
        step(UnpackOutputs(packed[i]), measures);
        ++i;
        uint64_t quiet = count - i;
        if (startRun_ > 0 && startRun_ < startHold_) {
            quiet = std::min(quiet, startHold_ - startRun_ - 1);
        }
        if (open_) {
            // The first output that may close it: past the end gap, or past the longest picture.
            const uint64_t closing =
                std::min(picture_.lastEvidence + endGap_, picture_.begin + longest_) + 1;
            quiet = std::min(quiet, closing > next_ ? closing - next_ : 0);
        }
        const size_t same = RunOfBits(packed + i, static_cast<size_t>(quiet), kEventBits, bits);
        startRun_ = startRun_ > 0 ? startRun_ + same : 0;
        next_ += same;
        i += same;
    }
}

void PictureLookahead::step(const DemodulatorOutputs& out, const SignalMeasures& measures) {
    if (out.sync != 0 && !syncOn_) {
        syncOn_ = true;
        syncRise_ = next_;
    } else if (out.sync == 0 && syncOn_) {
        syncOn_ = false;
        const uint64_t length = next_ - syncRise_;
        if (open_ && length >= minPulse_ && length <= maxPulse_) {
            lineSync(syncRise_, measures);
        }
    }
    startRun_ = out.start != 0 ? startRun_ + 1 : 0;
    if (startRun_ == startHold_) {
        startFound(syncOn_ ? syncRise_ : next_ + 1 - startHold_);
        picture_.measures = measures;
    }
    if (open_ && (next_ - picture_.lastEvidence > endGap_ || next_ - picture_.begin > longest_)) {
        close();
    }
    ++next_;
}

void PictureLookahead::lineSync(uint64_t rise, const SignalMeasures& measures) {
    const double t = static_cast<double>(rise);
    for (Grid& grid : picture_.grids) {
        const int k = grid.refK + static_cast<int>(std::lround((t - grid.refTime) / grid.period));
        const double error = t - (grid.refTime + (k - grid.refK) * grid.period);
        if (k < 1 || k <= grid.lastK || k - grid.lastK > kMaxMissedLines ||
            std::abs(error) > tolerance_) {
            continue;
        }
        if (grid.hits == 0) {
            grid.firstTime = t;
            grid.firstK = k;
        } else if (k - grid.firstK >= 8) {
            // Follow the sender's clock, within what a sound card could be off.
            grid.period = std::clamp((t - grid.firstTime) / (k - grid.firstK),
                                     grid.nominal * (1 - kMaxClockError),
                                     grid.nominal * (1 + kMaxClockError));
        }
        grid.refTime = t;
        grid.refK = k;
        grid.lastK = k;
        if (static_cast<std::size_t>(k) >= grid.hitAt.size()) {
            grid.hitAt.resize(static_cast<std::size_t>(k) + 64, false);
        }
        grid.hitAt[static_cast<std::size_t>(k)] = true;
        ++grid.hits;
        grid.oddHits += k % 2;
        picture_.lastEvidence = rise;
        picture_.measures = measures;
    }
    // Once the lines exclude every shorter mode of a clear line period, later lines cannot change
    // the mode: the receiver may have it while the picture still comes.
    if (!early_ && periodClear()) {
        const FoundPicture now = decision();
        if (now.mode >= 0 && now.mode == LargestMode(shortLines())) {
            pictures_.push_back(now);
            early_ = true;
            ++revision_;
        }
    }
}

bool PictureLookahead::periodClear() const {
    const Grid& shortGrid = picture_.grids[0];
    return shortGrid.hits >= kClearHits &&
           (shortGrid.oddHits * kClearShortShare >= shortGrid.hits ||
            shortGrid.oddHits * kClearLongShare <= shortGrid.hits);
}

void PictureLookahead::startFound(uint64_t toneBegin) {
    if (open_) {
        close();
    }
    open_ = true;
    picture_ = Open{};
    picture_.begin = toneBegin;
    picture_.lastEvidence = toneBegin;
    const double periods[2] = {kShortLineSeconds, kLongLineSeconds};
    for (int g = 0; g < 2; ++g) {
        Grid& grid = picture_.grids[g];
        grid.nominal = periods[g] * rate_;
        grid.period = grid.nominal;
        grid.refTime = static_cast<double>(toneBegin) + kLineOriginSeconds * rate_;
    }
}

bool PictureLookahead::shortLines() const {
    const Grid& shortGrid = picture_.grids[0];
    return shortGrid.oddHits >= std::max(2, shortGrid.hits / kOddShare);
}

FoundPicture PictureLookahead::decision() const {
    const bool onShortGrid = shortLines();
    FoundPicture found;
    found.begin = picture_.begin;
    found.lines = picture_.grids[onShortGrid ? 0 : 1].lastLine() + 1;
    found.mode = ModeForLines(onShortGrid, found.lines);
    found.certain = ModeCertain(onShortGrid, found.lines);
    found.measures = picture_.measures;
    return found;
}

void PictureLookahead::close() {
    open_ = false;
    if (early_) {
        pictures_.back() = decision();
        early_ = false;
    } else {
        pictures_.push_back(decision());
    }
    ++revision_;
}

void PictureLookahead::finish() {
    if (open_) {
        close();
    }
    finished_ = true;
}

uint64_t PictureLookahead::settledBefore() const {
    if (finished_) {
        return UINT64_MAX;
    }
    if (open_ && !early_) {
        return picture_.begin;
    }
    // A sync now on may turn out to be a start tone that began with it.
    return syncOn_ ? syncRise_ : next_;
}

}  // namespace radio

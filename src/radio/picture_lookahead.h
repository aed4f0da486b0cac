#pragma once
// Finds the pictures in the demodulator's outputs ahead of the receiver: where each one's start
// tone begins, its line period from the line syncs that follow, and so its mode from the number
// of lines sent. Fed the packed outputs in order, at any output rate.
//
// What it can tell: the line period (62.5 or 125 ms) within a few lines, and the mode once the
// lines sent tell it. What it cannot: the modes of one line period send lines alike (the same
// start tone, period and pixels; L and C, M, H, K and X differ only in how many lines follow),
// so a picture broken off before its end could be any mode of its period that holds its lines.
// Such a picture is taken as the shortest that holds it and marked as not certain.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "radio/signal_source.h"

namespace radio {

struct FoundPicture {
    uint64_t begin = 0;  // the output at which the start tone begins
    int mode = -1;       // 0 to 5; -1 when too few lines followed the start to tell
    int lines = 0;       // lines seen, the start tone's line counted
    // False for a picture whose lines end short of its mode's end while a longer mode of its line
    // period would hold them too: its mode is a guess.
    bool certain = false;
    SignalMeasures measures;
};

class PictureLookahead {
public:
    explicit PictureLookahead(double outputsPerSecond);

    // The next outputs, with what the demodulator measures as they come.
    void feed(const uint8_t* packed, size_t count, const SignalMeasures& measures = {});
    // The outputs have ended: a picture still open is decided as it stands.
    void finish();

    // Every picture decided so far, in order. The last may still be coming in: one whose lines
    // already exclude every shorter mode of its period is decided before its end (its mode stays;
    // its lines and measures are brought up to date until it ends).
    const std::vector<FoundPicture>& pictures() const { return pictures_; }
    // How many of pictures() are over and stay as they are.
    std::size_t ended() const { return pictures_.size() - (early_ ? 1 : 0); }
    // Goes up whenever pictures() changes.
    uint64_t revision() const { return revision_; }
    // Every picture whose start tone begins before this output has been decided.
    uint64_t settledBefore() const;

private:
    struct Grid {
        double period = 0;  // in outputs, refined from the syncs seen
        double nominal = 0;
        double refTime = 0;  // a sync on the grid, or the line origin
        int refK = 0;
        double firstTime = 0;
        int firstK = 0;
        int lastK = 0;
        int hits = 0;
        int oddHits = 0;
        std::vector<bool> hitAt;  // by line
        // The last line of a run of syncs close together: stray pulses after a picture's end
        // do not lengthen it.
        int lastLine() const;
    };
    struct Open {
        uint64_t begin = 0;
        uint64_t lastEvidence = 0;
        Grid grids[2];
        SignalMeasures measures;
    };

    // One output, at next_.
    void step(const DemodulatorOutputs& out, const SignalMeasures& measures);
    void lineSync(uint64_t rise, const SignalMeasures& measures);
    void startFound(uint64_t toneBegin);
    void close();
    // The open picture as it stands, and whether it has the short line period.
    FoundPicture decision() const;
    bool shortLines() const;
    // Whether its line period is beyond doubt, so that later lines cannot change it.
    bool periodClear() const;

    double rate_;
    uint64_t startHold_;
    uint64_t minPulse_;
    uint64_t maxPulse_;
    uint64_t endGap_;
    uint64_t longest_;
    double tolerance_;

    uint64_t next_ = 0;
    bool syncOn_ = false;
    uint64_t syncRise_ = 0;
    uint64_t startRun_ = 0;
    bool open_ = false;
    bool early_ = false;  // the open picture is already in pictures_
    bool finished_ = false;
    uint64_t revision_ = 0;
    Open picture_;
    std::vector<FoundPicture> pictures_;
};

// The mode whose line period and sent lines fit: lines seen after a start, on a 62.5 ms grid
// (shortLines) or a 125 ms one. -1 when too few lines were seen to tell.
int ModeForLines(bool shortLines, int lines);

// Whether those lines tell the mode for certain: they reach the end of ModeForLines' mode, or no
// longer mode of the line period exists that would hold them.
bool ModeCertain(bool shortLines, int lines);

}  // namespace radio

#pragma once
// Finds the pictures in the demodulator's outputs ahead of the receiver: where each one's start
// tone begins, its line period from the line syncs that follow, and so its mode from the number
// of lines sent. Fed the packed outputs in order, at any output rate.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "radio/signal_source.h"

namespace radio {

struct FoundPicture {
    uint64_t begin = 0;  // the output at which the start tone begins
    int mode = -1;       // 0 to 5; -1 when too few lines followed the start to tell
    int lines = 0;       // lines seen, the start tone's line counted
    SignalMeasures measures;
};

class PictureLookahead {
public:
    explicit PictureLookahead(double outputsPerSecond);

    // The next outputs, with what the demodulator measures as they come.
    void feed(const uint8_t* packed, size_t count, const SignalMeasures& measures = {});
    // The outputs have ended: a picture still open is decided as it stands.
    void finish();

    // Every picture decided so far, in order.
    const std::vector<FoundPicture>& pictures() const { return pictures_; }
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

    void lineSync(uint64_t rise, const SignalMeasures& measures);
    void startFound(uint64_t toneBegin);
    void close();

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
    bool finished_ = false;
    Open picture_;
    std::vector<FoundPicture> pictures_;
};

// The mode whose line period and sent lines fit: lines seen after a start, on a 62.5 ms grid
// (shortLines) or a 125 ms one. -1 when too few lines were seen to tell.
int ModeForLines(bool shortLines, int lines);

}  // namespace radio

#pragma once
// Finds start tones in the lagged products, each judged on its own whatever tuning came before,
// and keeps only those that a picture follows: a line sync at the same frequency where the first
// lines of a mode with either line period end.
#include <complex>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "radio/demodulator_products.h"

namespace radio {

struct StartTone {
    uint64_t begin = 0;  // first channel sample of the tone, about
    uint64_t end = 0;    // first sample after it, about
    double offsetHz = 0;
    double coherence = 0;  // of the tone: how much of its power is the tone
};

// A start tone as the finder confirmed it, with the newest channel sample it had then.
struct FoundTone {
    StartTone tone;
    uint64_t foundAt = 0;
};

class StartToneFinder {
public:
    // rate: of the channel samples; lag and hzPerRadian: the discriminator's; centreHz: the
    // frequency that lies at 0 Hz in the channel.
    StartToneFinder(double rate, int lag, double hzPerRadian, double centreHz);

    // Channel samples from a tone's begin until it is confirmed or dropped.
    int horizon() const { return horizon_; }

    // Looks at the products from first to before end in turn, as each was the newest; a tone
    // that begins about horizon() samples back is added to found once it has been confirmed,
    // with the sample that confirmed it.
    void scan(const LaggedProducts& products, uint64_t first, uint64_t end,
              std::deque<FoundTone>& found);

    // The parts of the judgement, for the finder and its tests.
    struct Candidate {
        uint64_t toneEnd = 0;  // the tone window's last sample
        double hz = 0;
        double coherence = 0;
        std::complex<double> phase;  // of the tone's products, unit length
    };
    // How much a picture's line syncs follow the candidate, where a mode's first lines end.
    struct LineSyncs {
        double score = 0;      // about 1 for a clean picture, 0 or less for anything else
        double coherence = 0;  // how clean the syncs are
    };
    // end: where the tone ends.
    LineSyncs lineSyncs(const LaggedProducts& products, const Candidate& c, uint64_t end) const;

private:
    double rate_;
    int lag_;
    double hzPerRadian_;
    double centreHz_;
    bool toneBelowFollows(const LaggedProducts& products, const Candidate& c, uint64_t end) const;
    uint64_t refinedEnd(const LaggedProducts& products, const Candidate& c,
                        uint64_t estimate) const;
    // Bit j: whether the tone window ending at last + 2 j is in range, for count up to 64.
    uint64_t looksInRange(const LaggedProducts& products, uint64_t last, size_t count) const;
    // Whether the tone window ending at `last`, whose sum lies in the start tone's range, is a
    // candidate start tone: one clean tone, not there before it, rising into video after it.
    std::optional<Candidate> candidateInRangeEndingAt(const LaggedProducts& products,
                                                      uint64_t last) const;
    // The tone window ending at last, in range or not, into the run of candidates, newest being
    // the sample that showed it.
    void look(const LaggedProducts& products, uint64_t last, uint64_t newest, bool inRange);
    // Where a candidate's tone ends, as its window placed it, before it is refined.
    uint64_t estimatedEnd(const Candidate& c) const;
    // Judges in turn the candidates waiting whose lines have come by the newest sample before
    // end, each at the first sample that had them and after the one confirmed before it.
    void judge(const LaggedProducts& products, uint64_t first, uint64_t end,
               std::deque<FoundTone>& found);
    // The start tone that the candidate is, if its lines confirm it.
    std::optional<StartTone> confirmed(const LaggedProducts& products, const Candidate& c) const;

    int toneLength_, gap_, afterLength_, beforeLength_, syncLength_, toneSamples_;
    int stepSide_, stepReach_, stepShift_;
    std::complex<double> syncPhase_;  // turns the sync tone's products to 0 degrees
    double rangeSlope_ = 0;           // the start tone's range either side of that, as a slope
    int pulsesPerLine_ = 0;
    mutable std::vector<double> pulses_;  // the line sync fit's working space
    int horizon_;
    std::optional<Candidate> open_;  // the best tone window of the run being looked at
    struct Waiting {
        Candidate candidate;
        uint64_t judgedAt = 0;  // the first newest sample that has the lines after it
    };
    std::deque<Waiting> waiting_;  // found, waiting for the lines after them
};

}  // namespace radio

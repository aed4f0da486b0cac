#pragma once
// Removes a steady carrier from the channel's baseband samples. A carrier is a tone whose phase
// runs on unbroken for seconds; no SSTV tone lasts longer than a start tone (30 ms), and after
// every sync the picture's tones start with a phase of their own. Spectra of blocks of about a
// quarter of a second find it (a bin whose phase advances by the same step from block to block,
// standing well above the bins near it: lines that repeat give a row of such bins, a line's rate
// apart), and a one-weight canceller with a time constant of a quarter of a second follows its
// amplitude and phase and subtracts it, so a picture tone on the same frequency passes.
#include <cstddef>
#include <vector>

#include "radio/demodulator_channel.h"

namespace radio {

// The Hann window over n samples (a power of two) that the spectra are taken through, worked
// out for half of them: it is as high at n - k as at k, to the bit.
std::vector<float> HannWindow(size_t n);

// What the transforms are planned with: the plain estimate, its search narrowed where that
// leaves the plan as it was.
extern const unsigned kCarrierPlanFlags;

class CarrierCanceller {
public:
    explicit CarrierCanceller(double rate);
    ~CarrierCanceller();
    CarrierCanceller(const CarrierCanceller&) = delete;
    CarrierCanceller& operator=(const CarrierCanceller&) = delete;

    // Takes count baseband samples and gives them back without the carrier, in place.
    void cancel(Complex* y, size_t count);

    // The carrier being removed, in Hz from the band's centre; false when there is none.
    bool carrier(double& hz) const {
        hz = hz_;
        return active_;
    }

private:
    // The samples up to the block's end: gathered into the block, and cancelled while a carrier is
    // removed.
    void take(Complex* y, size_t count);
    // Returns false, the sample untouched, where the carrier has gone.
    bool subtract(Complex& y) {
        // A carrier that stops must not be subtracted on from nothing: once what is heard is
        // much weaker than the carrier was, it has gone.
        hear(y.re, y.im);
        if (heard_ < kGone * (weightRe_ * weightRe_ + weightIm_ * weightIm_)) {
            active_ = false;
            return false;
        }
        const double pr = phaseRe_, pi = phaseIm_;
        const double er = y.re - (weightRe_ * pr - weightIm_ * pi);
        const double ei = y.im - (weightRe_ * pi + weightIm_ * pr);
        // The weight moves along the residual seen through the carrier's phase.
        weightRe_ += step_ * (er * pr + ei * pi);
        weightIm_ += step_ * (ei * pr - er * pi);
        phaseRe_ = pr * turnRe_ - pi * turnIm_;
        phaseIm_ = pr * turnIm_ + pi * turnRe_;
        y = {static_cast<float>(er), static_cast<float>(ei)};
        return true;
    }
    void findCarrier();
    void follow(double hz);
    // The power heard is followed only while a carrier is removed: one found anew starts with no
    // weight, and the power is followed within a few samples, long before the weight has grown
    // to anything it could be weaker than.
    void hear(float re, float im) {
        heard_ += hearing_ * (static_cast<double>(re) * re + static_cast<double>(im) * im - heard_);
    }

    struct Spectrum;
    double rate_;
    size_t size_;  // of a block
    Spectrum* spectrum_;
    // The block being gathered, in the spectrum's arrays.
    float* blockRe_;
    float* blockIm_;
    size_t filled_ = 0;
    bool active_ = false;
    int missed_ = 0;
    int held_ = 0;  // blocks found since it was found anew
    double hz_ = 0;
    double step_;
    static constexpr double kGone = 0.25;  // of the carrier's power
    double hearing_;                       // smooths the power heard over about 2 ms
    double heard_ = 0;
    double weightRe_ = 0, weightIm_ = 0;
    double phaseRe_ = 1, phaseIm_ = 0;
    double turnRe_ = 1, turnIm_ = 0;
};

}  // namespace radio

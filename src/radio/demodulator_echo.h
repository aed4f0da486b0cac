#pragma once
// Removes an echo (a second path a few milliseconds later) from the channel's baseband samples.
// An FM signal has a constant envelope; an echo adds a beat to it wherever the tone changed within
// the echo's delay, and that beat correlates with the samples' products across the delay. Blocks
// of an eighth of a second, averaged over about a second, find the delay (the lag whose products
// the envelope follows most), and a recursive canceller of three taps around it (so that a delay
// between samples is met too) subtracts the echo, its taps kept by the constant-modulus rule: the
// output's envelope is driven towards constant, which only the echo's own gain and phase achieve.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

#include "radio/demodulator_channel.h"
#include "radio/demodulator_simd.h"

namespace radio {

class EchoCanceller {
public:
    explicit EchoCanceller(double rate);

    // Takes count baseband samples and gives them back without the echo, in place.
    void cancel(Complex* y, size_t count);

    // The echo being removed: its delay in channel samples (of the middle tap) and its gain
    // (the taps' sum); false when there is none.
    bool echo(double& delaySamples, std::complex<float>& gain) const;

    static constexpr size_t kTaps = 3;
    static constexpr size_t kAdaptEvery = 4;  // a power of two
    static constexpr float kMaxGain = 0.95f;
    static constexpr float kSilentPower = 1e-11f;  // per sample, as the squelch's

private:
    // The samples up to the block's end.
    void take(Complex* y, size_t count);
    void subtract(Complex& y) {
        float re = y.re, im = y.im;
        // The samples the taps weigh, oldest first, and the one after them, which no tap weighs.
        const size_t from = next_ - delay_ - (kTaps - 1);
        const Float4 xr = Load4(&re_[from]), xi = Load4(&im_[from]);
        const Float4 tr = Load4(tapsRe_), ti = Load4(tapsIm_);
        const Float4 sumRe = tr * xr - ti * xi;
        const Float4 sumIm = tr * xi + ti * xr;
        for (size_t t = 0; t < kTaps; ++t) {
            re -= sumRe[t];
            im -= sumIm[t];
        }
        re_[next_] = re;
        im_[next_] = im;
        ++next_;
        // Every few samples is enough for the taps to follow, at a fraction of the cost (a
        // block is a whole number of those).
        if (((next_ - history_) & (kAdaptEvery - 1)) == 0) {
            adapt(re, im, from);
        }
        y = {re, im};
    }
    // std::complex's products check for infinities and keep the compiler from vectorising;
    // these are written out.
    void adapt(float re, float im, size_t from) {
        const float p = re * re + im * im;
        power_ += powerStep_ * (p - power_);
        // Constant modulus: each tap moves along the envelope's error times the output's
        // product with the sample it weighs, scaled by the power squared so that the step does
        // not depend on the signal's level (and by the sample's own, so that a sudden loud
        // sound does not throw the taps).
        const float level = std::max({power_, p, kSilentPower});
        const float scale = step_ * (p - power_) / (level * level);
        const float er = scale * re, ei = scale * im;
        // The lane beyond the taps stays empty.
        const Float4 xr = Select4(kTapLanes, Load4(&re_[from]), Float4{});
        const Float4 xi = Select4(kTapLanes, Load4(&im_[from]), Float4{});
        Float4 tr = Load4(tapsRe_) + (er * xr + ei * xi);
        Float4 ti = Load4(tapsIm_) + (ei * xr - er * xi);
        const Float4 norms = tr * tr + ti * ti;
        float gain = 0;
        for (size_t t = 0; t < kTaps; ++t) {
            gain += std::sqrt(norms[t]);
        }
        // The canceller feeds back on itself: with the taps' magnitudes summing to less than
        // one it stays stable, whatever it hears.
        if (gain > kMaxGain) {
            tr *= kMaxGain / gain;
            ti *= kMaxGain / gain;
        }
        Store4(tapsRe_, tr);
        Store4(tapsIm_, ti);
    }
    void search();
    bool takeEcho(double meanPower);
    void sumLags(const double* steady);
    void keepHistory();
    std::complex<float> tap(size_t t) const { return {tapsRe_[t], tapsIm_[t]}; }
    void clearTaps();

    size_t block_;
    size_t minLag_, maxLag_;
    // The output in one run: the history that the taps and the longest lag reach back to, then
    // the block being gathered, newest at next_ - 1. A full block is searched and its end moved
    // to the front as the next one's history.
    size_t history_;
    std::vector<float> re_, im_;
    size_t next_;
    std::vector<std::complex<double>> gradient_;  // averaged over blocks, by lag
    std::vector<double> magnitudes_;
    // The search's working space: sums by lag from the longest, and the weighed samples.
    std::vector<float> sumRe_, sumIm_;
    std::vector<float> weightRe_, weightIm_;
    std::vector<size_t> weighedAt_;
    bool active_ = false;
    size_t delay_ = 0;  // of the newest tap; the middle one lies kTaps / 2 further back
    // Oldest first: tap t weighs the output delay_ + kTaps - 1 - t samples back. The taps fill
    // the first lanes of a vector of four, the last one empty.
    static_assert(kTaps == 3);
    static constexpr Mask4 kTapLanes = {-1, -1, -1, 0};
    float tapsRe_[4] = {};
    float tapsIm_[4] = {};
    float power_ = 0;
    float powerStep_;
    float step_;
    int weakBlocks_ = 0;
    int blocksSeen_ = 0;
    double lastPartPower_ = 0;
    double envelope_ = 0;  // the envelope's variance against the power squared, averaged
    static constexpr size_t kParts = 4;
};

}  // namespace radio

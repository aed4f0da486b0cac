#include "radio/demodulator_carrier.h"

#include <fftw3.h>

#include <cmath>
#include <complex>
#include <mutex>
#include <numbers>

#include "radio/demodulator_ring.h"
#include "radio/demodulator_simd.h"

namespace radio {
namespace {

constexpr double kBlockSeconds = 0.25;
constexpr double kFollowSeconds = 0.25;  // the canceller's time constant
// Spectra and block-to-block phase steps are averaged over about this many blocks.
constexpr double kAveragedBlocks = 4;
// A carrier holds its phase step from block to block (a coherence near 1, where noise and
// picture tones give near 0) and stands well above the average bin. Within the picture's band
// (sync to white, with the tuning range either side) a picture whose lines change slowly shows
// steady lines too, so a carrier there must stand out further; beyond it removing anything
// costs nothing.
constexpr double kMinCoherence = 0.9;
constexpr double kPictureBandHz = 850;  // either side of the band's centre
constexpr double kMinPeakToMeanInBand = 60;
constexpr double kMinPeakToMeanOutside = 15;
constexpr int kBlocksToLetGo = 2;
constexpr double kHearingSeconds = 0.002;

// FFTW's planner is not safe to call from several threads at once; receivers run side by side.
std::mutex& PlannerLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

struct CarrierCanceller::Spectrum {
    explicit Spectrum(size_t n)
        : inRe(fftwf_alloc_real(n)),
          inIm(fftwf_alloc_real(n)),
          outRe(fftwf_alloc_real(n)),
          outIm(fftwf_alloc_real(n)),
          window(n),
          power(n, 0.0f),
          stepRe(n, 0.0f),
          stepIm(n, 0.0f),
          magnitude(n, 0.0f),
          requiredSquared(n, 0.0f),
          score(n, 0.0f),
          previousRe(n, 0.0f),
          previousIm(n, 0.0f),
          previousAbs(n, 0.0f) {
        {
            const std::lock_guard<std::mutex> hold(PlannerLock());
            // Real and imaginary parts in arrays of their own, which the loops over the bins
            // read four at a time. A split transform is always a forward one.
            fftw_iodim dim{static_cast<int>(n), 1, 1};
            plan = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, inRe, inIm, outRe, outIm,
                                             FFTW_ESTIMATE);
        }
        for (size_t k = 0; k < n; ++k) {
            window[k] = static_cast<float>(
                0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(k) /
                                     static_cast<double>(n)));
        }
    }
    ~Spectrum() {
        {
            const std::lock_guard<std::mutex> hold(PlannerLock());
            fftwf_destroy_plan(plan);
        }
        for (float* p : {inRe, inIm, outRe, outIm}) {
            fftwf_free(p);
        }
    }
    Spectrum(const Spectrum&) = delete;
    Spectrum& operator=(const Spectrum&) = delete;

    float* inRe;
    float* inIm;
    float* outRe;
    float* outIm;
    fftwf_plan plan;
    std::vector<float> window;
    // Each bin's figures in arrays of their own, in floats, so that the loop over the bins
    // vectorises; a float holds an average over a few blocks well enough.
    std::vector<float> power;            // averaged power of each bin
    std::vector<float> stepRe, stepIm;   // averaged product with the last block's bin
    std::vector<float> magnitude;        // averaged magnitude of that product
    std::vector<float> requiredSquared;  // a carrier's least power against the mean bin's,
                                         // squared
    std::vector<float> score;            // of the last block, the best bin's the highest
    std::vector<float> previousRe, previousIm, previousAbs;
};

CarrierCanceller::CarrierCanceller(double rate)
    : rate_(rate),
      block_(PowerOfTwoAbove(kBlockSeconds * rate)),
      spectrum_(new Spectrum(block_.size())),
      step_(1 / (kFollowSeconds * rate)),
      hearing_(1 / (kHearingSeconds * rate)) {
    const size_t n = block_.size();
    for (size_t k = 0; k < n; ++k) {
        const double hz = (2 * k >= n ? static_cast<double>(k) - static_cast<double>(n)
                                      : static_cast<double>(k)) *
                          rate / static_cast<double>(n);
        const double required =
            std::abs(hz) <= kPictureBandHz ? kMinPeakToMeanInBand : kMinPeakToMeanOutside;
        spectrum_->requiredSquared[k] = static_cast<float>(required * required);
    }
}

CarrierCanceller::~CarrierCanceller() {
    delete spectrum_;
}

void CarrierCanceller::findCarrier() {
    Spectrum& s = *spectrum_;
    const size_t n = block_.size();
    for (size_t k = 0; k < n; ++k) {
        s.inRe[k] = block_[k].re * s.window[k];
        s.inIm[k] = block_[k].im * s.window[k];
    }
    fftwf_execute(s.plan);
    constexpr float keep = 1 - 1 / kAveragedBlocks;
    // Four bins at a time, the products written out (std::complex checks for infinities), the
    // square roots in a loop of their own (they check for a negative argument). Magnitudes as
    // square roots of norms and the best bin by its score squared: std::abs of a complex number
    // is hypot, which costs more than the whole search besides.
    for (size_t k = 0; k < n; k += 4) {
        const Float4 xr = Load4(&s.outRe[k]);
        const Float4 xi = Load4(&s.outIm[k]);
        const Float4 pr = Load4(&s.previousRe[k]);
        const Float4 pi = Load4(&s.previousIm[k]);
        const Float4 stepRe = keep * Load4(&s.stepRe[k]) + (1 - keep) * (xr * pr + xi * pi);
        const Float4 stepIm = keep * Load4(&s.stepIm[k]) + (1 - keep) * (xi * pr - xr * pi);
        Store4(&s.power[k], keep * Load4(&s.power[k]) + (1 - keep) * (xr * xr + xi * xi));
        Store4(&s.stepRe[k], stepRe);
        Store4(&s.stepIm[k], stepIm);
        Store4(&s.previousRe[k], xr);
        Store4(&s.previousIm[k], xi);
        Store4(&s.score[k], (stepRe * stepRe + stepIm * stepIm) / Load4(&s.requiredSquared[k]));
    }
    double total = 0;
    size_t best = 0;
    float bestScore = 0;
    for (size_t k = 0; k < n; ++k) {
        const float magnitude = std::sqrt(s.outRe[k] * s.outRe[k] + s.outIm[k] * s.outIm[k]);
        s.magnitude[k] = keep * s.magnitude[k] + (1 - keep) * (magnitude * s.previousAbs[k]);
        s.previousAbs[k] = magnitude;
        total += static_cast<double>(s.power[k]);
        if (s.score[k] > bestScore) {
            bestScore = s.score[k];
            best = k;
        }
    }
    const std::complex<double> step(s.stepRe[best], s.stepIm[best]);
    const double peak = static_cast<double>(s.power[best]);
    const double coherent = std::sqrt(std::norm(step));
    const bool found = peak > 0 && coherent >= kMinCoherence * s.magnitude[best] &&
                       peak >= std::sqrt(s.requiredSquared[best]) * total / static_cast<double>(n);
    if (!found) {
        if (active_ && ++missed_ >= kBlocksToLetGo) {
            active_ = false;
        }
        return;
    }
    missed_ = 0;
    // A block later, a tone within the bin has turned by its distance from the bin's centre, in
    // bins, times a full turn.
    const auto size = static_cast<double>(n);
    const auto bin = static_cast<double>(best);
    const double signedBin = 2 * best >= n ? bin - size : bin;
    const double fraction = std::arg(step) / (2 * std::numbers::pi);
    follow((signedBin + fraction) * rate_ / size);
}

// A new carrier starts from nothing; one that moved a little keeps what was learnt of it.
void CarrierCanceller::follow(double hz) {
    const double binHz = rate_ / static_cast<double>(block_.size());
    if (!active_ || std::abs(hz - hz_) > binHz) {
        weightRe_ = weightIm_ = 0;
    }
    active_ = true;
    hz_ = hz;
    const double w = 2 * std::numbers::pi * hz / rate_;
    turnRe_ = std::cos(w);
    turnIm_ = std::sin(w);
    const double norm = 1 / std::hypot(phaseRe_, phaseIm_);
    phaseRe_ *= norm;
    phaseIm_ *= norm;
}

}  // namespace radio

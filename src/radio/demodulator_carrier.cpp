#include "radio/demodulator_carrier.h"

#include <fftw3.h>

#include <cmath>
#include <complex>
#include <mutex>
#include <numbers>

#include "radio/demodulator_ring.h"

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
        : in(fftwf_alloc_complex(n)),
          out(fftwf_alloc_complex(n)),
          window(n),
          power(n, 0.0),
          stepRe(n, 0.0),
          stepIm(n, 0.0),
          magnitude(n, 0.0),
          requiredSquared(n, 0.0),
          score(n, 0.0),
          previousRe(n, 0.0f),
          previousIm(n, 0.0f),
          previousAbs(n, 0.0f) {
        {
            const std::lock_guard<std::mutex> hold(PlannerLock());
            plan = fftwf_plan_dft_1d(static_cast<int>(n), in, out, FFTW_FORWARD, FFTW_ESTIMATE);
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
        fftwf_free(in);
        fftwf_free(out);
    }
    Spectrum(const Spectrum&) = delete;
    Spectrum& operator=(const Spectrum&) = delete;

    fftwf_complex* in;
    fftwf_complex* out;
    fftwf_plan plan;
    std::vector<float> window;
    // Each bin's figures in arrays of their own, so that the loop over the bins vectorises.
    std::vector<double> power;            // averaged power of each bin
    std::vector<double> stepRe, stepIm;   // averaged product with the last block's bin
    std::vector<double> magnitude;        // averaged magnitude of that product
    std::vector<double> requiredSquared;  // a carrier's least power against the mean bin's,
                                          // squared
    std::vector<double> score;            // of the last block, the best bin's the highest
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
        spectrum_->requiredSquared[k] = required * required;
    }
}

CarrierCanceller::~CarrierCanceller() {
    delete spectrum_;
}

void CarrierCanceller::findCarrier() {
    Spectrum& s = *spectrum_;
    const size_t n = block_.size();
    for (size_t k = 0; k < n; ++k) {
        s.in[k][0] = block_[k].re * s.window[k];
        s.in[k][1] = block_[k].im * s.window[k];
    }
    fftwf_execute(s.plan);
    constexpr double keep = 1 - 1 / kAveragedBlocks;
    double total = 0;
    size_t best = 0;
    double bestScore = 0;
    // Magnitudes as square roots of norms and the best bin by its score squared: std::abs of a
    // complex number is hypot, which costs more than the whole search besides. The products
    // written out: std::complex's checks for infinities keep the loop from vectorising.
    for (size_t k = 0; k < n; ++k) {
        const float xr = s.out[k][0];
        const float xi = s.out[k][1];
        const float pr = s.previousRe[k];
        const float pi = s.previousIm[k];
        const float power = xr * xr + xi * xi;
        const float magnitude = std::sqrt(power);
        s.power[k] = keep * s.power[k] + (1 - keep) * power;
        s.stepRe[k] = keep * s.stepRe[k] + (1 - keep) * static_cast<double>(xr * pr + xi * pi);
        s.stepIm[k] = keep * s.stepIm[k] + (1 - keep) * static_cast<double>(xi * pr - xr * pi);
        s.magnitude[k] = keep * s.magnitude[k] + (1 - keep) * (magnitude * s.previousAbs[k]);
        s.previousRe[k] = xr;
        s.previousIm[k] = xi;
        s.previousAbs[k] = magnitude;
        s.score[k] = (s.stepRe[k] * s.stepRe[k] + s.stepIm[k] * s.stepIm[k]) / s.requiredSquared[k];
    }
    for (size_t k = 0; k < n; ++k) {
        total += s.power[k];
        if (s.score[k] > bestScore) {
            bestScore = s.score[k];
            best = k;
        }
    }
    const std::complex<double> step(s.stepRe[best], s.stepIm[best]);
    const double peak = s.power[best];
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

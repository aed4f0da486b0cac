#include "radio/demodulator_carrier.h"

#include <fftw3.h>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <cmath>
#include <complex>
#include <map>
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

// Planning costs as much as a second of cancelling; every canceller of a size runs the one plan
// on arrays of its own (alike in alignment, from FFTW's allocator), which is safe from several
// threads at once. Real and imaginary parts lie in arrays of their own, which the loops over the
// bins read four at a time. A split transform is always a forward one.
struct Plans {
    Plans() = default;
    Plans(const Plans&) = delete;
    Plans& operator=(const Plans&) = delete;
    ~Plans() {
        for (const auto& [size, plan] : bySize) {
            fftwf_destroy_plan(plan);
        }
    }
    std::map<size_t, fftwf_plan> bySize;
};

fftwf_plan PlanFor(size_t n) {
    const std::lock_guard<std::mutex> hold(PlannerLock());
    static Plans plans;
    fftwf_plan& plan = plans.bySize[n];
    if (plan == nullptr) {
        float* arrays[4];
        for (float*& a : arrays) {
            a = fftwf_alloc_real(n);
        }
        fftw_iodim dim{static_cast<int>(n), 1, 1};
        plan = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, arrays[0], arrays[1], arrays[2],
                                         arrays[3], FFTW_ESTIMATE);
        for (float* a : arrays) {
            fftwf_free(a);
        }
    }
    return plan;
}

// Square roots four at a time; std::sqrt keeps the compiler from vectorising a loop of them by
// setting errno on a negative argument, which the norms here never are.
Float4 Sqrt4(Float4 v) {
#if defined(__SSE__)
    return reinterpret_cast<Float4>(_mm_sqrt_ps(reinterpret_cast<__m128>(v)));
#else
    return Float4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}

using Double4 = double __attribute__((vector_size(32)));

}  // namespace

struct CarrierCanceller::Spectrum {
    explicit Spectrum(size_t n)
        : plan(PlanFor(n)),
          blockRe(fftwf_alloc_real(n)),
          blockIm(fftwf_alloc_real(n)),
          inRe(fftwf_alloc_real(n)),
          inIm(fftwf_alloc_real(n)),
          outRe(fftwf_alloc_real(n)),
          outIm(fftwf_alloc_real(n)),
          window(n),
          power(n, 0.0f),
          stepRe(n, 0.0f),
          stepIm(n, 0.0f),
          magnitude(n, 0.0f),
          requiredSquared(n, 0.0f),
          previousRe(n, 0.0f),
          previousIm(n, 0.0f),
          previousAbs(n, 0.0f) {
        for (size_t k = 0; k < n; ++k) {
            window[k] = static_cast<float>(
                0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(k) /
                                     static_cast<double>(n)));
        }
    }
    ~Spectrum() {
        for (float* p : {blockRe, blockIm, inRe, inIm, outRe, outIm}) {
            fftwf_free(p);
        }
    }
    Spectrum(const Spectrum&) = delete;
    Spectrum& operator=(const Spectrum&) = delete;

    fftwf_plan plan;
    float* blockRe;  // the block as heard
    float* blockIm;
    float* inRe;  // windowed
    float* inIm;
    float* outRe;
    float* outIm;
    std::vector<float> window;
    // Each bin's figures in arrays of their own, in floats, so that the loop over the bins
    // vectorises; a float holds an average over a few blocks well enough.
    std::vector<float> power;            // averaged power of each bin
    std::vector<float> stepRe, stepIm;   // averaged product with the last block's bin
    std::vector<float> magnitude;        // averaged magnitude of that product
    std::vector<float> requiredSquared;  // a carrier's least power against the mean bin's,
                                         // squared
    std::vector<float> previousRe, previousIm, previousAbs;
};

CarrierCanceller::CarrierCanceller(double rate)
    : rate_(rate),
      size_(PowerOfTwoAbove(kBlockSeconds * rate)),
      spectrum_(new Spectrum(size_)),
      blockRe_(spectrum_->blockRe),
      blockIm_(spectrum_->blockIm),
      step_(1 / (kFollowSeconds * rate)),
      hearing_(1 / (kHearingSeconds * rate)) {
    const size_t n = size_;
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
    const size_t n = size_;
    for (size_t k = 0; k < n; k += 4) {
        const Float4 window = Load4(&s.window[k]);
        Store4(&s.inRe[k], Load4(&s.blockRe[k]) * window);
        Store4(&s.inIm[k], Load4(&s.blockIm[k]) * window);
    }
    fftwf_execute_split_dft(s.plan, s.inRe, s.inIm, s.outRe, s.outIm);
    constexpr float keep = 1 - 1 / kAveragedBlocks;
    // Four bins at a time, the products written out (std::complex checks for infinities).
    // Magnitudes as square roots of norms and the best bin by its score squared: std::abs of a
    // complex number is hypot, which costs more than the whole search besides. Each lane keeps
    // its first best bin, so that the best of them, the lowest bin of a tie, is the first best
    // of all.
    Double4 totals = {};
    Float4 bestScores = {};
    Mask4 bestBins = {};
    const Mask4 lanes = {0, 1, 2, 3};
    for (size_t k = 0; k < n; k += 4) {
        const Float4 xr = Load4(&s.outRe[k]);
        const Float4 xi = Load4(&s.outIm[k]);
        const Float4 pr = Load4(&s.previousRe[k]);
        const Float4 pi = Load4(&s.previousIm[k]);
        const Float4 stepRe = keep * Load4(&s.stepRe[k]) + (1 - keep) * (xr * pr + xi * pi);
        const Float4 stepIm = keep * Load4(&s.stepIm[k]) + (1 - keep) * (xi * pr - xr * pi);
        const Float4 norm = xr * xr + xi * xi;
        const Float4 power = keep * Load4(&s.power[k]) + (1 - keep) * norm;
        const Float4 magnitude = Sqrt4(norm);
        Store4(&s.power[k], power);
        Store4(&s.stepRe[k], stepRe);
        Store4(&s.stepIm[k], stepIm);
        Store4(&s.magnitude[k],
               keep * Load4(&s.magnitude[k]) + (1 - keep) * (magnitude * Load4(&s.previousAbs[k])));
        Store4(&s.previousRe[k], xr);
        Store4(&s.previousIm[k], xi);
        Store4(&s.previousAbs[k], magnitude);
        totals += __builtin_convertvector(power, Double4);
        const Float4 score = (stepRe * stepRe + stepIm * stepIm) / Load4(&s.requiredSquared[k]);
        const Mask4 better = score > bestScores;
        bestScores = Select4(better, score, bestScores);
        bestBins = (better & (lanes + static_cast<int32_t>(k))) | (~better & bestBins);
    }
    size_t best = 0;
    float bestScore = 0;
    double total = 0;
    for (size_t lane = 0; lane < 4; ++lane) {
        const auto bin = static_cast<size_t>(bestBins[lane]);
        if (bestScores[lane] > bestScore || (bestScores[lane] == bestScore && bin < best)) {
            bestScore = bestScores[lane];
            best = bin;
        }
        total += static_cast<double>(totals[lane]);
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
    const double binHz = rate_ / static_cast<double>(size_);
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

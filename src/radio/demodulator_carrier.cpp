#include "radio/demodulator_carrier.h"

#include <fftw3.h>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <numbers>

#include "radio/demodulator_ring.h"
#include "radio/demodulator_simd.h"
#include "radio/demodulator_split.h"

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
// A picture whose lines repeat (a long run of one colour, bars, a wedge) is a sum of steady
// tones too, as many as there are of the line rate's multiples (8 or 16 Hz apart) in what the line
// sends: a carrier is a steady tone that stands alone, the bins from beyond the window's main
// lobe to a few line rates either side all weaker by 10 dB.
constexpr double kBesideFromHz = 10;
constexpr double kBesideToHz = 34;
constexpr float kMaxBeside = 0.1f;  // of the peak's power
// A carrier removed for a few blocks is held while its own bins stay steady, if less so: a picture
// tone on its frequency unsettles its phase for a while, and it could not be found again there
// beside the picture's own steady tones. Only a few blocks in, the averages hold too few of them
// to tell a carrier's steady phase from a picture's, which starts afresh after every sync.
constexpr double kHoldCoherence = 0.5;
constexpr int kBlocksToHold = 4;
constexpr double kHearingSeconds = 0.002;

}  // namespace

// The estimate never picks a buffered solver for one transform of a power of two, with or
// without SIMD: leaving them out of the search gives the same plan for a tenth less planning.
const unsigned kCarrierPlanFlags = FFTW_ESTIMATE | FFTW_NO_BUFFERING;

namespace {

// FFTW's planner is not safe to call from several threads at once; receivers run side by side.
std::mutex& PlannerLock() {
    static std::mutex lock;
    return lock;
}

// Planning costs as much as several seconds of cancelling: every canceller of a size runs the
// one plan on arrays of its own (alike in alignment, from FFTW's allocator), which is safe from
// several threads at once. Real and imaginary parts lie in arrays of their own, which the loops
// over the bins read eight at a time. A split transform is always a forward one.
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
                                         arrays[3], kCarrierPlanFlags);
        for (float* a : arrays) {
            fftwf_free(a);
        }
    }
    return plan;
}

// The figures of every bin, each in an array of its own, in floats, so that the loop over the
// bins vectorises; a float holds an average over a few blocks well enough.
struct Bins {
    const float* re;  // of this block's transform
    const float* im;
    const float* requiredSquared;  // a carrier's least power against the mean bin's, squared
    float* power;                  // averaged power of each bin
    float* stepRe;                 // averaged product with the last block's bin
    float* stepIm;
    float* magnitude;  // averaged magnitude of that product
    float* previousRe;
    float* previousIm;
    float* previousAbs;
};

struct BestBin {
    size_t bin = 0;
    double totalPower = 0;  // of all bins
};

using Float8 = float __attribute__((vector_size(32)));
using Mask8 = int32_t __attribute__((vector_size(32)));
using Double8 = double __attribute__((vector_size(64)));

// Square roots in halves of four; std::sqrt keeps the compiler from vectorising a loop of them
// by setting errno on a negative argument, which the norms here never are.
void TakeSquareRoots(Float8& v) {
    Float4 half[2];
    std::memcpy(half, &v, sizeof v);
    for (Float4& h : half) {
#if defined(__SSE__)
        h = reinterpret_cast<Float4>(_mm_sqrt_ps(reinterpret_cast<__m128>(h)));
#else
        h = Float4{std::sqrt(h[0]), std::sqrt(h[1]), std::sqrt(h[2]), std::sqrt(h[3])};
#endif
    }
    std::memcpy(&v, half, sizeof v);
}

// Takes a block's transform into every bin's averages and finds the bin that holds its phase
// step best, eight bins at a time, the products written out (std::complex checks for
// infinities). Magnitudes as square roots of norms and the best bin by its score squared:
// std::abs of a complex number is hypot, which costs more than the whole search besides. Each
// lane keeps its first best bin, so that the best of them, the lowest bin of a tie, is the first
// best of all. n: a multiple of eight.
__attribute__((target_clones("avx2", "default"))) BestBin UpdateBins(const Bins& bins, size_t n,
                                                                     float keep) {
    // Each array's start in a local of its own: the stores, byte copies, could otherwise be
    // taken to change where the arrays lie, to be read again at every step.
    const Bins b = bins;
    Double8 totals = {};
    Float8 bestScores = {};
    Mask8 bestBins = {};
    const Mask8 lanes = {0, 1, 2, 3, 4, 5, 6, 7};
    const auto read = [](Float8& v, const float* p) { std::memcpy(&v, p, sizeof v); };
    const auto write = [](float* p, const Float8& v) { std::memcpy(p, &v, sizeof v); };
    for (size_t k = 0; k < n; k += 8) {
        Float8 xr, xi, pr, pi, stepRe, stepIm, power, magnitude, previousAbs, required;
        read(xr, &b.re[k]);
        read(xi, &b.im[k]);
        read(pr, &b.previousRe[k]);
        read(pi, &b.previousIm[k]);
        read(stepRe, &b.stepRe[k]);
        read(stepIm, &b.stepIm[k]);
        read(power, &b.power[k]);
        read(magnitude, &b.magnitude[k]);
        read(previousAbs, &b.previousAbs[k]);
        read(required, &b.requiredSquared[k]);
        stepRe = keep * stepRe + (1 - keep) * (xr * pr + xi * pi);
        stepIm = keep * stepIm + (1 - keep) * (xi * pr - xr * pi);
        const Float8 norm = xr * xr + xi * xi;
        power = keep * power + (1 - keep) * norm;
        Float8 root = norm;
        TakeSquareRoots(root);
        magnitude = keep * magnitude + (1 - keep) * (root * previousAbs);
        write(&b.power[k], power);
        write(&b.stepRe[k], stepRe);
        write(&b.stepIm[k], stepIm);
        write(&b.magnitude[k], magnitude);
        write(&b.previousRe[k], xr);
        write(&b.previousIm[k], xi);
        write(&b.previousAbs[k], root);
        totals += __builtin_convertvector(power, Double8);
        const Float8 score = (stepRe * stepRe + stepIm * stepIm) / required;
        const Mask8 better = score > bestScores;
        bestScores = reinterpret_cast<Float8>((better & reinterpret_cast<Mask8>(score)) |
                                              (~better & reinterpret_cast<Mask8>(bestScores)));
        bestBins = (better & (lanes + static_cast<int32_t>(k))) | (~better & bestBins);
    }
    BestBin best;
    float bestScore = 0;
    for (size_t lane = 0; lane < 8; ++lane) {
        const auto bin = static_cast<size_t>(bestBins[lane]);
        if (bestScores[lane] > bestScore || (bestScores[lane] == bestScore && bin < best.bin)) {
            bestScore = bestScores[lane];
            best.bin = bin;
        }
        best.totalPower += totals[lane];
    }
    return best;
}

}  // namespace

std::vector<float> HannWindow(size_t n) {
    std::vector<float> window(n);
    for (size_t k = 0; k <= n / 2; ++k) {
        window[k] = window[(n - k) & (n - 1)] =
            static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(k) /
                                                    static_cast<double>(n)));
    }
    return window;
}

struct CarrierCanceller::Spectrum {
    explicit Spectrum(size_t n)
        : blockRe(fftwf_alloc_real(n)),
          blockIm(fftwf_alloc_real(n)),
          inRe(fftwf_alloc_real(n)),
          inIm(fftwf_alloc_real(n)),
          outRe(fftwf_alloc_real(n)),
          outIm(fftwf_alloc_real(n)),
          window(HannWindow(n)),
          requiredSquared(n, 0.0f),
          power(n, 0.0f),
          stepRe(n, 0.0f),
          stepIm(n, 0.0f),
          magnitude(n, 0.0f),
          previousRe(n, 0.0f),
          previousIm(n, 0.0f),
          previousAbs(n, 0.0f) {}
    ~Spectrum() {
        for (float* p : {blockRe, blockIm, inRe, inIm, outRe, outIm}) {
            fftwf_free(p);
        }
    }
    Spectrum(const Spectrum&) = delete;
    Spectrum& operator=(const Spectrum&) = delete;

    // Made at the first block's search, on the thread that demodulates, and not by whoever
    // builds the receiver, who has the rest of its start still before it.
    fftwf_plan plan = nullptr;
    float* blockRe;  // the block as heard
    float* blockIm;
    float* inRe;  // windowed
    float* inIm;
    float* outRe;
    float* outIm;
    std::vector<float> window;
    std::vector<float> requiredSquared, power, stepRe, stepIm, magnitude;  // as Bins says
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
    // Bins k and n - k lie as far from the centre.
    const size_t n = size_;
    for (size_t k = 0; k <= n / 2; ++k) {
        const double hz = static_cast<double>(k) * rate / static_cast<double>(n);
        const double required = hz <= kPictureBandHz ? kMinPeakToMeanInBand : kMinPeakToMeanOutside;
        spectrum_->requiredSquared[k] = spectrum_->requiredSquared[(n - k) & (n - 1)] =
            static_cast<float>(required * required);
    }
}

CarrierCanceller::~CarrierCanceller() {
    delete spectrum_;
}

void CarrierCanceller::cancel(Complex* y, size_t count) {
    while (count > 0) {
        const size_t part = std::min(count, size_ - filled_);
        take(y, part);
        y += part;
        count -= part;
    }
}

void CarrierCanceller::take(Complex* y, size_t count) {
    SplitComplex(y, count, blockRe_ + filled_, blockIm_ + filled_);
    filled_ += count;
    // A block's last sample is cancelled by what its spectrum found.
    const size_t before = filled_ == size_ ? count - 1 : count;
    for (size_t j = 0; j < before && active_ && subtract(y[j]); ++j) {
    }
    if (filled_ == size_) {
        filled_ = 0;
        findCarrier();
        if (active_) {
            subtract(y[count - 1]);
        }
    }
}

void CarrierCanceller::findCarrier() {
    Spectrum& s = *spectrum_;
    const size_t n = size_;
    // In locals, which the stores (byte copies) cannot be taken to change.
    const float* const blockRe = blockRe_;
    const float* const blockIm = blockIm_;
    const float* const window = s.window.data();
    float* const inRe = s.inRe;
    float* const inIm = s.inIm;
    for (size_t k = 0; k < n; k += 4) {
        Store4(&inRe[k], Load4(&blockRe[k]) * Load4(&window[k]));
        Store4(&inIm[k], Load4(&blockIm[k]) * Load4(&window[k]));
    }
    if (s.plan == nullptr) {
        s.plan = PlanFor(n);
    }
    fftwf_execute_split_dft(s.plan, s.inRe, s.inIm, s.outRe, s.outIm);
    const BestBin strongest =
        UpdateBins({s.outRe, s.outIm, s.requiredSquared.data(), s.power.data(), s.stepRe.data(),
                    s.stepIm.data(), s.magnitude.data(), s.previousRe.data(), s.previousIm.data(),
                    s.previousAbs.data()},
                   n, static_cast<float>(1 - 1 / kAveragedBlocks));
    const double mean = strongest.totalPower / static_cast<double>(n);
    const auto steady = [&](size_t k, double coherence) {
        const double peak = static_cast<double>(s.power[k]);
        const double coherent =
            std::sqrt(std::norm(std::complex<double>(s.stepRe[k], s.stepIm[k])));
        return peak > 0 && coherent >= coherence * s.magnitude[k] &&
               peak >= std::sqrt(s.requiredSquared[k]) * mean;
    };
    const auto signedBins = static_cast<long>(n);
    const auto binOf = [&](long k) { return static_cast<size_t>((k + signedBins) % signedBins); };
    const double binHz = rate_ / static_cast<double>(n);
    const auto alone = [&](size_t k) {
        const auto from = static_cast<long>(std::ceil(kBesideFromHz / binHz));
        const auto to = static_cast<long>(kBesideToHz / binHz);
        float beside = 0;
        for (long d = from; d <= to; ++d) {
            const auto at = static_cast<long>(k);
            beside = std::max({beside, s.power[binOf(at + d)], s.power[binOf(at - d)]});
        }
        return beside < kMaxBeside * s.power[k];
    };
    // The carrier's own bins: the one its frequency lies in first, then those either side.
    size_t best = 0;
    bool found = false;
    for (const long d : {0L, -1L, 1L}) {
        if (active_ && !found) {
            best = binOf(std::lround(hz_ / binHz) + d);
            found = steady(best, held_ >= kBlocksToHold ? kHoldCoherence : kMinCoherence);
        }
    }
    if (!found) {
        best = strongest.bin;
        found = alone(best) && steady(best, kMinCoherence);
    }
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
    const double fraction =
        std::arg(std::complex<double>(s.stepRe[best], s.stepIm[best])) / (2 * std::numbers::pi);
    follow((signedBin + fraction) * rate_ / size);
}

// A new carrier starts from nothing; one that moved a little keeps what was learnt of it.
void CarrierCanceller::follow(double hz) {
    const double binHz = rate_ / static_cast<double>(size_);
    if (!active_ || std::abs(hz - hz_) > binHz) {
        weightRe_ = weightIm_ = 0;
        held_ = 0;
    }
    ++held_;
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

#include "radio/demodulator_echo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "radio/demodulator_products.h"
#include "radio/demodulator_ring.h"
#include "radio/demodulator_samples.h"
#include "radio/demodulator_split.h"

namespace radio {
namespace {

constexpr double kBlockSeconds = 0.125;
// Echoes shorter than this smear less than a pixel; longer ones are not looked for.
constexpr double kMinDelaySeconds = 0.001;
constexpr double kMaxDelaySeconds = 0.010;
// Every stride-th sample of a block is enough to find the delay.
constexpr size_t kStride = 4;
constexpr int kAveragedBlocks = 8;
constexpr double kSteadyLevel = 0.5;  // a part's level against the one before it
// The envelope's product with the samples' products across a lag, against the power squared, is
// about the gain of an echo there; as a correlation, an echo alone gives about 0.7, noise and
// a picture without an echo a few hundredths.
constexpr double kFindGain = 0.1;
constexpr double kFindCorrelation = 0.3;
constexpr int kBlocksToFind = 2;
// An FM signal's envelope holds steady but for an echo's beat: against the power squared, its
// variance is at most 0.5 for an echo nearly as strong as the signal. Noise gives 1, and speech,
// whose pitch pulses also beat across a lag, mostly more.
constexpr double kMaxEnvelope = 0.55;
// An echo of gain g beats the envelope by about 2g against the power, where the tone changed
// within its delay; a block whose envelope's variance stays below half that for the weakest echo
// looked for holds no echo to find, and the lags' sums, the search's whole cost, are skipped.
constexpr double kQuietEnvelope = 0.5 * kFindGain * kFindGain;
constexpr size_t kSharpLags = 6;
constexpr double kSharpness = 0.5;
constexpr double kRoundingMargin = 0.999;
constexpr double kLetGoGain = 0.05;
constexpr int kBlocksToLetGo = 8;
constexpr double kFollowSeconds = 0.05;  // the taps' time constant, about
constexpr double kPowerSeconds = 0.02;
// The lags' sums go this many lags at a time, held in registers along the whole block.
constexpr size_t kLagsAtOnce = 8;

size_t WholeRunsOfLags(size_t lags) {
    return (lags + kLagsAtOnce - 1) / kLagsAtOnce * kLagsAtOnce;
}

using Float8 = float __attribute__((vector_size(kLagsAtOnce * sizeof(float))));

// For every lag t from the longest (pastRe[at[j] + t] is the sample lag t before the j-th
// weighed one), the sum of the weights times the samples' conjugates. Each lag's sum runs in the
// order of the samples, whatever the number of lags summed at once; lags beyond `lags`, up to a
// whole run, are summed too and ignored.
__attribute__((target_clones("avx2", "default"))) void SumLags(
    const float* pastRe, const float* pastIm, const float* weightRe, const float* weightIm,
    const size_t* at, size_t count, size_t lags, float* sumRe, float* sumIm) {
    for (size_t t = 0; t < lags; t += kLagsAtOnce) {
        Float8 accRe = {}, accIm = {};
        for (size_t j = 0; j < count; ++j) {
            Float8 re, im;
            std::memcpy(&re, pastRe + at[j] + t, sizeof re);
            std::memcpy(&im, pastIm + at[j] + t, sizeof im);
            accRe += weightRe[j] * re + weightIm[j] * im;
            accIm += weightIm[j] * re - weightRe[j] * im;
        }
        std::memcpy(sumRe + t, &accRe, sizeof accRe);
        std::memcpy(sumIm + t, &accIm, sizeof accIm);
    }
}

}  // namespace

EchoCanceller::EchoCanceller(double rate)
    : block_(PowerOfTwoAbove(kBlockSeconds * rate)),
      minLag_(std::max(kTaps / 2 + 1, static_cast<size_t>(SamplesOf(kMinDelaySeconds, rate)))),
      maxLag_(static_cast<size_t>(SamplesOf(kMaxDelaySeconds, rate))),
      history_(maxLag_ + kTaps),
      // Past the block's end, room for the last run of lags that the sums read.
      re_(history_ + block_ + kLagsAtOnce, 0.0f),
      im_(re_.size(), 0.0f),
      next_(history_),
      gradient_(maxLag_ + kTaps + 1),
      sumRe_(WholeRunsOfLags(maxLag_ - minLag_ + 1), 0.0f),
      sumIm_(sumRe_.size(), 0.0f),
      weightRe_(block_ / kStride),
      weightIm_(block_ / kStride),
      weighedAt_(block_ / kStride),
      powerStep_(static_cast<float>(kAdaptEvery / (kPowerSeconds * rate))),
      step_(static_cast<float>(kAdaptEvery / (kFollowSeconds * rate))) {
    magnitudes_.reserve(maxLag_);
}

void EchoCanceller::cancel(Complex* y, size_t count) {
    while (count > 0) {
        const size_t part = std::min(count, history_ + block_ - next_);
        take(y, part);
        y += part;
        count -= part;
    }
}

void EchoCanceller::take(Complex* y, size_t count) {
    if (active_) {
        for (size_t j = 0; j < count; ++j) {
            subtract(y[j]);
        }
    } else {
        SplitComplex(y, count, &re_[next_], &im_[next_]);
        next_ += count;
    }
    if (next_ == history_ + block_) {
        search();
        keepHistory();
    }
}

bool EchoCanceller::echo(double& delaySamples, std::complex<float>& gain) const {
    delaySamples = static_cast<double>(delay_ + kTaps / 2);
    gain = {};
    for (size_t j = 0; j < kTaps; ++j) {
        gain += tap(j);
    }
    return active_;
}

// The constant-modulus rule's own gradient for a tap at each lag, at no echo cancelled: the
// output's envelope against its products across the lag.
void EchoCanceller::search() {
    const size_t first = history_;
    const size_t part = block_ / kParts;
    // Only parts whose level holds steady from the part before tell an echo's beat: where a
    // signal starts or stops the level's own change would be taken for one. Each part's
    // envelope is taken against its own mean, so that fading is not either.
    // The parts' sums side by side, each in its own order.
    double powers[kParts] = {};
    for (size_t n = first; n < first + part; n += kStride) {
        for (size_t p = 0; p < kParts; ++p) {
            const size_t at = n + p * part;
            powers[p] += re_[at] * re_[at] + im_[at] * im_[at];
        }
    }
    double steady[kParts];
    size_t steadyParts = 0;
    double meanPower = 0;
    for (size_t p = 0; p < kParts; ++p) {
        const double power = powers[p] / static_cast<double>(part / kStride);
        const bool holds = power > kSilencePower && power >= kSteadyLevel * lastPartPower_ &&
                           lastPartPower_ >= kSteadyLevel * power;
        lastPartPower_ = power;
        if (!holds) {
            // A signal began, ended or changed: what was learnt of the one before is dropped.
            steadyParts = 0;
            meanPower = 0;
            blocksSeen_ = 0;
            std::fill(steady, steady + p, 0.0);
        }
        steady[p] = holds ? power : 0;
        steadyParts += holds ? 1 : 0;
        meanPower += holds ? power : 0;
    }
    if (2 * steadyParts < kParts) {
        return;
    }
    meanPower /= static_cast<double>(steadyParts);
    blocksSeen_ = std::min(blocksSeen_ + 1, kAveragedBlocks);
    const double weight = 1.0 / blocksSeen_;
    const double terms = static_cast<double>(steadyParts * (part / kStride));
    const double norm = weight / (terms * meanPower * meanPower);
    double envelopeSquares = 0;
    for (size_t p = 0; p < kParts; ++p) {
        for (size_t n = first + p * part; steady[p] > 0 && n < first + (p + 1) * part;
             n += kStride) {
            const double e = re_[n] * re_[n] + im_[n] * im_[n] - steady[p];
            envelopeSquares += e * e;
        }
    }
    envelope_ = (1 - weight) * envelope_ + norm * envelopeSquares;
    if (envelopeSquares >= kQuietEnvelope * terms * meanPower * meanPower) {
        sumLags(steady);
    } else {
        std::fill(sumRe_.begin(), sumRe_.end(), 0.0f);
        std::fill(sumIm_.begin(), sumIm_.end(), 0.0f);
    }
    const float* sumRe = sumRe_.data();
    const float* sumIm = sumIm_.data();
    double mostNorm = 0;
    for (size_t k = minLag_; k <= maxLag_; ++k) {
        const size_t t = maxLag_ - k;
        gradient_[k] =
            (1 - weight) * gradient_[k] + norm * std::complex<double>(sumRe[t], sumIm[t]);
        mostNorm = std::max(mostNorm, std::norm(gradient_[k]));
    }
    // An echo is looked for only where enough blocks were seen, the envelope holds steady enough
    // and a lag's gradient reaches the least gain (its square against the gain's, with a margin
    // for their rounding): most blocks need no magnitudes, median or lags beside.
    if (blocksSeen_ >= kBlocksToFind && envelope_ <= kMaxEnvelope &&
        mostNorm >= kRoundingMargin * kFindGain * kFindGain && takeEcho(meanPower)) {
        return;
    }
    if (active_) {
        std::complex<float> sum;
        for (size_t j = 0; j < kTaps; ++j) {
            sum += tap(j);
        }
        const double cancelling = std::abs(sum);
        weakBlocks_ = cancelling < kLetGoGain ? weakBlocks_ + 1 : 0;
        if (weakBlocks_ >= kBlocksToLetGo) {
            active_ = false;
            clearTaps();
        }
    }
}

// The lag whose gradient stands out most, taken as an echo where it stands out of the lags beside
// it and is no echo being removed already.
bool EchoCanceller::takeEcho(double meanPower) {
    size_t best = 0;
    double bestMagnitude = 0;
    std::vector<double>& magnitudes = magnitudes_;
    magnitudes.clear();
    for (size_t k = minLag_; k <= maxLag_; ++k) {
        const double magnitude = std::abs(gradient_[k]);
        magnitudes.push_back(magnitude);
        if (magnitude > bestMagnitude) {
            bestMagnitude = magnitude;
            best = k;
        }
    }
    // A tone whose level changes within the block (a signal's start) gives every lag alike; an
    // echo stands out of the lags beside it.
    std::nth_element(magnitudes.begin(),
                     magnitudes.begin() + static_cast<long>(magnitudes.size() / 2),
                     magnitudes.end());
    // As a correlation: how much of the envelope's change the products across the lag explain.
    // Noise changes the envelope too, but explains nothing.
    const double peak =
        (bestMagnitude - magnitudes[magnitudes.size() / 2]) / std::sqrt(std::max(envelope_, 1e-30));
    const bool outsideTaps = best < delay_ || best > delay_ + kTaps - 1;
    // A picture's tones change so often that its products lose their phase within a millisecond
    // either side of an echo's lag; narrow noise, whose level wanders slowly, keeps it.
    const auto beside = [&](size_t k) {
        return k >= minLag_ && k <= maxLag_ ? std::abs(gradient_[k]) : 0.0;
    };
    const bool sharp = std::max(beside(best - kSharpLags), beside(best + kSharpLags)) <=
                       kSharpness * bestMagnitude;
    if (peak < kFindCorrelation || bestMagnitude < kFindGain || !sharp ||
        (active_ && !outsideTaps)) {
        return false;
    }
    // A new echo, or one that moved: start from the gradient's estimate of its gain.
    active_ = true;
    delay_ = best - kTaps / 2;
    clearTaps();
    tapsRe_[kTaps / 2] = static_cast<float>(gradient_[best].real());
    tapsIm_[kTaps / 2] = static_cast<float>(gradient_[best].imag());
    power_ = static_cast<float>(meanPower);
    weakBlocks_ = 0;
    blocksSeen_ = 0;
    envelope_ = 0;
    std::fill(gradient_.begin(), gradient_.end(), std::complex<double>{});
    return true;
}

// Each steady part's samples weighed by the envelope's change there, and the sums for every lag
// at once along the block and the longest lag before it.
void EchoCanceller::sumLags(const double* steady) {
    const size_t part = block_ / kParts;
    // The run starts the longest lag before the block: the n-th sample of the block lies
    // maxLag_ + n along it.
    const float* runRe = &re_[history_ - maxLag_];
    const float* runIm = &im_[history_ - maxLag_];
    size_t count = 0;
    for (size_t p = 0; p < kParts; ++p) {
        if (steady[p] == 0) {
            continue;
        }
        const auto mean = static_cast<float>(steady[p]);
        for (size_t n = p * part; n < (p + 1) * part; n += kStride) {
            const float re = runRe[maxLag_ + n], im = runIm[maxLag_ + n];
            const float e = re * re + im * im - mean;
            weightRe_[count] = e * re;
            weightIm_[count] = e * im;
            weighedAt_[count] = n;
            ++count;
        }
    }
    SumLags(runRe, runIm, weightRe_.data(), weightIm_.data(), weighedAt_.data(), count,
            maxLag_ - minLag_ + 1, sumRe_.data(), sumIm_.data());
}

void EchoCanceller::keepHistory() {
    std::copy(re_.begin() + static_cast<long>(block_),
              re_.begin() + static_cast<long>(block_ + history_), re_.begin());
    std::copy(im_.begin() + static_cast<long>(block_),
              im_.begin() + static_cast<long>(block_ + history_), im_.begin());
    next_ = history_;
}

void EchoCanceller::clearTaps() {
    std::fill(std::begin(tapsRe_), std::end(tapsRe_), 0.0f);
    std::fill(std::begin(tapsIm_), std::end(tapsIm_), 0.0f);
}

}  // namespace radio

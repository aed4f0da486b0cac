#include "radio/demodulator_echo.h"

#include <algorithm>
#include <cmath>

#include "radio/demodulator_products.h"
#include "radio/demodulator_ring.h"
#include "radio/demodulator_samples.h"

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
constexpr double kLetGoGain = 0.05;
constexpr int kBlocksToLetGo = 8;
constexpr double kFollowSeconds = 0.05;  // the taps' time constant, about
constexpr double kPowerSeconds = 0.02;

}  // namespace

EchoCanceller::EchoCanceller(double rate)
    : block_(PowerOfTwoAbove(kBlockSeconds * rate)),
      minLag_(std::max(kTaps / 2 + 1, static_cast<size_t>(SamplesOf(kMinDelaySeconds, rate)))),
      maxLag_(static_cast<size_t>(SamplesOf(kMaxDelaySeconds, rate))),
      powerStep_(static_cast<float>(kAdaptEvery / (kPowerSeconds * rate))),
      step_(static_cast<float>(kAdaptEvery / (kFollowSeconds * rate))) {
    const size_t size = PowerOfTwoAbove(static_cast<double>(block_ + maxLag_ + kTaps + 1));
    mask_ = size - 1;
    re_.assign(2 * size, 0.0f);
    im_.assign(2 * size, 0.0f);
    gradient_.assign(maxLag_ + kTaps + 1, {});
    magnitudes_.reserve(maxLag_);
    runRe_.assign(block_ + maxLag_, 0.0f);
    runIm_.assign(block_ + maxLag_, 0.0f);
    sumRe_.assign(maxLag_ - minLag_ + 1, 0.0f);
    sumIm_.assign(maxLag_ - minLag_ + 1, 0.0f);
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
    const size_t first = next_ - block_;
    const size_t part = block_ / kParts;
    // Only parts whose level holds steady from the part before tell an echo's beat: where a
    // signal starts or stops the level's own change would be taken for one. Each part's
    // envelope is taken against its own mean, so that fading is not either.
    double steady[kParts];
    size_t steadyParts = 0;
    double meanPower = 0;
    for (size_t p = 0; p < kParts; ++p) {
        double power = 0;
        for (size_t n = first + p * part; n < first + (p + 1) * part; n += kStride) {
            const Complex x = sample(n);
            power += x.re * x.re + x.im * x.im;
        }
        power /= static_cast<double>(part / kStride);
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
            const Complex x = sample(n);
            const double e = x.re * x.re + x.im * x.im - steady[p];
            envelopeSquares += e * e;
        }
    }
    envelope_ = (1 - weight) * envelope_ + norm * envelopeSquares;
    std::fill(sumRe_.begin(), sumRe_.end(), 0.0f);
    std::fill(sumIm_.begin(), sumIm_.end(), 0.0f);
    if (envelopeSquares >= kQuietEnvelope * terms * meanPower * meanPower) {
        sumLags(first, steady);
    }
    const float* sumRe = sumRe_.data();
    const float* sumIm = sumIm_.data();
    size_t best = 0;
    double bestMagnitude = 0;
    std::vector<double>& magnitudes = magnitudes_;
    magnitudes.clear();
    for (size_t k = minLag_; k <= maxLag_; ++k) {
        const size_t t = maxLag_ - k;
        gradient_[k] =
            (1 - weight) * gradient_[k] + norm * std::complex<double>(sumRe[t], sumIm[t]);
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
    std::complex<float> sum;
    for (size_t j = 0; j < kTaps; ++j) {
        sum += tap(j);
    }
    const double cancelling = std::abs(sum);
    const bool outsideTaps = best < delay_ || best > delay_ + kTaps - 1;
    // A picture's tones change so often that its products lose their phase within a millisecond
    // either side of an echo's lag; narrow noise, whose level wanders slowly, keeps it.
    const auto beside = [&](size_t k) {
        return k >= minLag_ && k <= maxLag_ ? std::abs(gradient_[k]) : 0.0;
    };
    const bool sharp = std::max(beside(best - kSharpLags), beside(best + kSharpLags)) <=
                       kSharpness * bestMagnitude;
    if (blocksSeen_ >= kBlocksToFind && peak >= kFindCorrelation && bestMagnitude >= kFindGain &&
        envelope_ <= kMaxEnvelope && sharp && (!active_ || outsideTaps)) {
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
        return;
    }
    if (active_) {
        weakBlocks_ = cancelling < kLetGoGain ? weakBlocks_ + 1 : 0;
        if (weakBlocks_ >= kBlocksToLetGo) {
            active_ = false;
            clearTaps();
        }
    }
}

// The block and the longest lag before it in one run, and the sums for every lag at once along
// it, which the compiler vectorises.
void EchoCanceller::sumLags(size_t first, const double* steady) {
    const size_t part = block_ / kParts;
    const size_t lags = maxLag_ - minLag_ + 1;
    for (size_t i = 0; i < block_ + maxLag_; ++i) {
        const Complex h = sample(first - maxLag_ + i);
        runRe_[i] = h.re;
        runIm_[i] = h.im;
    }
    float* sumRe = sumRe_.data();
    float* sumIm = sumIm_.data();
    for (size_t p = 0; p < kParts; ++p) {
        if (steady[p] == 0) {
            continue;
        }
        const auto mean = static_cast<float>(steady[p]);
        for (size_t n = p * part; n < (p + 1) * part; n += kStride) {
            const size_t i = maxLag_ + n;
            const float e = runRe_[i] * runRe_[i] + runIm_[i] * runIm_[i] - mean;
            const float aRe = e * runRe_[i], aIm = e * runIm_[i];
            // pastRe[t] is the sample maxLag_ - t before this one.
            const float* pastRe = &runRe_[n];
            const float* pastIm = &runIm_[n];
            for (size_t t = 0; t < lags; ++t) {
                sumRe[t] += aRe * pastRe[t] + aIm * pastIm[t];
                sumIm[t] += aIm * pastRe[t] - aRe * pastIm[t];
            }
        }
    }
}

void EchoCanceller::clearTaps() {
    std::fill(std::begin(tapsRe_), std::end(tapsRe_), 0.0f);
    std::fill(std::begin(tapsIm_), std::end(tapsIm_), 0.0f);
}

}  // namespace radio

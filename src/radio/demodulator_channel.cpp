#include "radio/demodulator_channel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "radio/demodulator_low_pass.h"
#include "radio/demodulator_simd.h"

namespace radio {
namespace {

constexpr size_t kLanes = 8;

// The sums of count windows of n samples (a multiple of the lanes), the first at x and each
// stride samples after the last, weighed with both sets of taps. Eight lanes as one vector: two
// SSE registers by default, one AVX register in the clone for processors that have it, the same
// sums to the bit either way.
__attribute__((target_clones("avx2", "default"))) void FilterWindows(const float* x, size_t stride,
                                                                     size_t count, const float* hr,
                                                                     const float* hi, size_t n,
                                                                     double* re, double* im) {
    using Float8 = float __attribute__((vector_size(32)));
    for (size_t j = 0; j < count; ++j, x += stride) {
        Float8 r8{}, i8{};
        for (size_t k = 0; k < n; k += kLanes) {
            Float8 xs, tr, ti;
            std::memcpy(&xs, x + k, sizeof xs);
            std::memcpy(&tr, hr + k, sizeof tr);
            std::memcpy(&ti, hi + k, sizeof ti);
            r8 += tr * xs;
            i8 += ti * xs;
        }
        // The lanes summed as (0 + 4) + (1 + 5) and (2 + 6) + (3 + 7), both parts at once.
        const Float4 r4 = __builtin_shufflevector(r8, r8, 0, 1, 2, 3) +
                          __builtin_shufflevector(r8, r8, 4, 5, 6, 7);
        const Float4 i4 = __builtin_shufflevector(i8, i8, 0, 1, 2, 3) +
                          __builtin_shufflevector(i8, i8, 4, 5, 6, 7);
        const Float4 pairs = __builtin_shufflevector(r4, i4, 0, 2, 4, 6) +
                             __builtin_shufflevector(r4, i4, 1, 3, 5, 7);
        re[j] = static_cast<double>(pairs[0]) + static_cast<double>(pairs[1]);
        im[j] = static_cast<double>(pairs[2]) + static_cast<double>(pairs[3]);
    }
}

}  // namespace

// Mixing and filtering are swapped: the real input goes through the low-pass shifted up to the
// band (complex taps), and only the outputs kept are mixed down, which is the same and half the
// work.
ChannelFilter::ChannelFilter(double rate, int decimation, double centreHz, double passHz,
                             double stopHz)
    : untilOutput_(static_cast<size_t>(decimation)), decimation_(static_cast<size_t>(decimation)) {
    const std::vector<float> taps = LowPass(rate, passHz, stopHz);
    delay_ = static_cast<double>(taps.size() - 1) / 2;
    for (const float t : taps) {
        noiseEnergy_ += static_cast<double>(t) * t;
    }
    // Zero taps in front, as the oldest, make the length a multiple of the lanes and leave the
    // delay as it was.
    const size_t n = (taps.size() + kLanes - 1) / kLanes * kLanes;
    const size_t pad = n - taps.size();
    tapsRe_.assign(n, 0.0f);
    tapsIm_.assign(n, 0.0f);
    const double w = 2 * std::numbers::pi * centreHz / rate;
    for (size_t k = 0; k < taps.size(); ++k) {
        // Tap k (oldest first) weighs the sample of age n - 1 - k.
        const double age = static_cast<double>(taps.size() - 1 - k);
        tapsRe_[pad + k] = static_cast<float>(taps[k] * std::cos(w * age));
        tapsIm_[pad + k] = static_cast<float>(taps[k] * std::sin(w * age));
    }
    history_.assign(2 * (n - 1), 0.0f);
    // The mixer's phase at the first output, input sample decimation - 1, and its step from one
    // output to the next.
    loRe_ = std::cos(-w * (decimation - 1));
    loIm_ = std::sin(-w * (decimation - 1));
    stepRe_ = std::cos(-w * decimation);
    stepIm_ = std::sin(-w * decimation);
}

size_t ChannelFilter::process(const float* in, size_t count, Complex* out, size_t* at) {
    const size_t kept = tapsRe_.size() - 1;
    // The windows that reach back before this call's first sample read from the last call's
    // samples followed by this call's first ones; the rest read the input where it is.
    const size_t joined = std::min(count, kept);
    std::copy(in, in + joined, history_.begin() + static_cast<std::ptrdiff_t>(kept));
    // Output j is due at input sample first + j * decimation, whose window begins kept samples
    // before it.
    const size_t first = untilOutput_ - 1;
    const size_t outputs = first < count ? (count - 1 - first) / decimation_ + 1 : 0;
    if (sumsRe_.size() < outputs) {
        sumsRe_.resize(outputs);
        sumsIm_.resize(outputs);
    }
    const size_t straddling =
        first < kept ? std::min(outputs, (kept - first + decimation_ - 1) / decimation_) : 0;
    FilterWindows(history_.data() + first, decimation_, straddling, tapsRe_.data(), tapsIm_.data(),
                  tapsRe_.size(), sumsRe_.data(), sumsIm_.data());
    const size_t rest = first + straddling * decimation_ - kept;
    FilterWindows(in + (outputs > straddling ? rest : 0), decimation_, outputs - straddling,
                  tapsRe_.data(), tapsIm_.data(), tapsRe_.size(), sumsRe_.data() + straddling,
                  sumsIm_.data() + straddling);
    for (size_t j = 0; j < outputs; ++j) {
        out[j] = mix(sumsRe_[j], sumsIm_[j]);
        at[j] = first + j * decimation_;
    }
    untilOutput_ = first + outputs * decimation_ + 1 - count;
    if (count >= kept) {
        std::copy(in + (count - kept), in + count, history_.begin());
    } else {
        std::copy(history_.begin() + static_cast<std::ptrdiff_t>(count),
                  history_.begin() + static_cast<std::ptrdiff_t>(count + kept), history_.begin());
    }
    return outputs;
}

Complex ChannelFilter::mix(double fr, double fi) {
    const Complex out{static_cast<float>(fr * loRe_ - fi * loIm_),
                      static_cast<float>(fr * loIm_ + fi * loRe_)};
    const double re = loRe_ * stepRe_ - loIm_ * stepIm_;
    loIm_ = loRe_ * stepIm_ + loIm_ * stepRe_;
    loRe_ = re;
    if (++sinceRenormalise_ == 1024) {
        sinceRenormalise_ = 0;
        const double norm = 1 / std::sqrt(loRe_ * loRe_ + loIm_ * loIm_);
        loRe_ *= norm;
        loIm_ *= norm;
    }
    return out;
}

}  // namespace radio

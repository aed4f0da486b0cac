#include "radio/demodulator_channel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "radio/demodulator_low_pass.h"
#include "radio/demodulator_simd.h"

namespace radio {
namespace {

constexpr size_t kLanes = 8;  // two vectors of four a step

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
    history_.assign(n - 1 + kMaxInputs, 0.0f);
    // The mixer's phase at the first output, input sample decimation - 1, and its step from one
    // output to the next.
    loRe_ = std::cos(-w * (decimation - 1));
    loIm_ = std::sin(-w * (decimation - 1));
    stepRe_ = std::cos(-w * decimation);
    stepIm_ = std::sin(-w * decimation);
}

size_t ChannelFilter::process(const float* in, size_t count, Complex* out, size_t* at) {
    const size_t kept = tapsRe_.size() - 1;
    std::copy(in, in + count, history_.begin() + static_cast<std::ptrdiff_t>(kept));
    size_t outputs = 0;
    size_t i = untilOutput_ - 1;
    for (; i < count; i += decimation_) {
        // The window of input sample i begins kept samples before it, which is where i lies in
        // the history.
        out[outputs] = filterAndMix(&history_[i]);
        at[outputs] = i;
        ++outputs;
    }
    untilOutput_ = i + 1 - count;
    std::copy(history_.begin() + static_cast<std::ptrdiff_t>(count),
              history_.begin() + static_cast<std::ptrdiff_t>(count + kept), history_.begin());
    return outputs;
}

Complex ChannelFilter::filterAndMix(const float* x) {
    const size_t n = tapsRe_.size();
    const float* hr = tapsRe_.data();
    const float* hi = tapsIm_.data();
    Float4 r0{}, r1{}, i0{}, i1{};
    for (size_t k = 0; k < n; k += kLanes) {
        const Float4 x0 = Load4(x + k);
        const Float4 x1 = Load4(x + k + 4);
        r0 += Load4(hr + k) * x0;
        r1 += Load4(hr + k + 4) * x1;
        i0 += Load4(hi + k) * x0;
        i1 += Load4(hi + k + 4) * x1;
    }
    const Float4 r = r0 + r1;
    const Float4 i = i0 + i1;
    const double fr = static_cast<double>(r[0] + r[1]) + static_cast<double>(r[2] + r[3]);
    const double fi = static_cast<double>(i[0] + i[1]) + static_cast<double>(i[2] + i[3]);
    // The newest sample's mixer phase turns the band down to 0 Hz.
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

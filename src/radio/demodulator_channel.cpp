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
// Windows filtered at a time: the taps are loaded once for all of them.
constexpr size_t kWindowsTogether = 4;

using Float8 = float __attribute__((vector_size(32)));
using Double4 = double __attribute__((vector_size(32)));
using Double8 = double __attribute__((vector_size(64)));

// Four windows' lanes, each summed as (0 + 4) + (1 + 5) and (2 + 6) + (3 + 7), the last two sums
// in double, to re[0..3] and im[0..3].
void SumLanes(const Float8* r, const Float8* i, double* re, double* im) {
    static_assert(kWindowsTogether == 4);
    // Lanes 0 to 3 plus 4 to 7, two windows to a vector: {re 0 | re 1}, {im 0 | im 1}, then
    // the same of windows 2 and 3.
    Float8 halves[4];
    for (size_t w = 0; w < 4; w += 2) {
        halves[w] = __builtin_shufflevector(r[w], r[w + 1], 0, 1, 2, 3, 8, 9, 10, 11) +
                    __builtin_shufflevector(r[w], r[w + 1], 4, 5, 6, 7, 12, 13, 14, 15);
        halves[w + 1] = __builtin_shufflevector(i[w], i[w + 1], 0, 1, 2, 3, 8, 9, 10, 11) +
                        __builtin_shufflevector(i[w], i[w + 1], 4, 5, 6, 7, 12, 13, 14, 15);
    }
    // {re 0 + 1, re 2 + 3, im 0 + 1, im 2 + 3} of windows 0 and 1, then of 2 and 3.
    Float8 pairs[2];
    for (size_t w = 0; w < 2; ++w) {
        const Float8 re4 = halves[2 * w], im4 = halves[2 * w + 1];
        pairs[w] = __builtin_shufflevector(re4, im4, 0, 2, 8, 10, 4, 6, 12, 14) +
                   __builtin_shufflevector(re4, im4, 1, 3, 9, 11, 5, 7, 13, 15);
    }
    // The two parts of each last sum, in the order of windows 0, 2, 1, 3: {re, im, re, im, ...}.
    const Float8 firsts = __builtin_shufflevector(pairs[0], pairs[1], 0, 2, 8, 10, 4, 6, 12, 14);
    const Float8 seconds = __builtin_shufflevector(pairs[0], pairs[1], 1, 3, 9, 11, 5, 7, 13, 15);
    const Double8 sums =
        __builtin_convertvector(firsts, Double8) + __builtin_convertvector(seconds, Double8);
    const Double4 sumsRe = __builtin_shufflevector(sums, sums, 0, 4, 2, 6);
    const Double4 sumsIm = __builtin_shufflevector(sums, sums, 1, 5, 3, 7);
    std::memcpy(re, &sumsRe, sizeof sumsRe);
    std::memcpy(im, &sumsIm, sizeof sumsIm);
}

// Adds the products of windows windows of n samples (a multiple of the lanes), the first at x and
// each stride samples after the last, with both sets of taps to their lanes.
template <size_t windows>
void AddWindowLanes(const float* x, size_t stride, const float* hr, const float* hi, size_t n,
                    Float8* re, Float8* im) {
    for (size_t k = 0; k < n; k += kLanes) {
        Float8 tr, ti;
        std::memcpy(&tr, hr + k, sizeof tr);
        std::memcpy(&ti, hi + k, sizeof ti);
        for (size_t w = 0; w < windows; ++w) {
            Float8 xs;
            std::memcpy(&xs, x + w * stride + k, sizeof xs);
            re[w] += tr * xs;
            im[w] += ti * xs;
        }
    }
}

// The sums of count windows as AddWindowLanes takes them; re and im have room for count rounded
// up to whole groups of windows. Eight lanes as one vector: two SSE registers by default, one
// AVX register in the clone for processors that have it, the same sums to the bit either way.
__attribute__((target_clones("avx2", "default"))) void FilterWindows(const float* x, size_t stride,
                                                                     size_t count, const float* hr,
                                                                     const float* hi, size_t n,
                                                                     double* re, double* im) {
    for (size_t j = 0; j < count; j += kWindowsTogether) {
        Float8 r[kWindowsTogether]{}, i[kWindowsTogether]{};
        const float* const from = x + j * stride;
        // The last group may be short; the rest of it sums to zero, unused.
        switch (std::min(count - j, kWindowsTogether)) {
            case 1:
                AddWindowLanes<1>(from, stride, hr, hi, n, r, i);
                break;
            case 2:
                AddWindowLanes<2>(from, stride, hr, hi, n, r, i);
                break;
            case 3:
                AddWindowLanes<3>(from, stride, hr, hi, n, r, i);
                break;
            default:
                AddWindowLanes<kWindowsTogether>(from, stride, hr, hi, n, r, i);
        }
        SumLanes(r, i, re + j, im + j);
    }
}

// Turns count windows' sums down to 0 Hz with the mixer's phase at each one's newest sample; the
// sums and phases have room for count rounded up to whole groups.
__attribute__((target_clones("avx2", "default"))) void MixDown(const double* re, const double* im,
                                                               const double* loRe,
                                                               const double* loIm, size_t count,
                                                               Complex* out) {
    for (size_t j = 0; j < count; j += kWindowsTogether) {
        Double4 fr, fi, lr, li;
        std::memcpy(&fr, re + j, sizeof fr);
        std::memcpy(&fi, im + j, sizeof fi);
        std::memcpy(&lr, loRe + j, sizeof lr);
        std::memcpy(&li, loIm + j, sizeof li);
        const Float4 mixedRe = __builtin_convertvector(fr * lr - fi * li, Float4);
        const Float4 mixedIm = __builtin_convertvector(fr * li + fi * lr, Float4);
        const Float8 mixed = __builtin_shufflevector(mixedRe, mixedIm, 0, 4, 1, 5, 2, 6, 3, 7);
        if (count - j >= kWindowsTogether) {
            std::memcpy(static_cast<void*>(out + j), &mixed, sizeof mixed);
        } else {
            std::memcpy(static_cast<void*>(out + j), &mixed, (count - j) * sizeof(Complex));
        }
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
    history_.assign(n - 1, 0.0f);
    // The mixer's phase at the first output, input sample decimation - 1, and its step from one
    // output to the next.
    mixer_.re = std::cos(-w * (decimation - 1));
    mixer_.im = std::sin(-w * (decimation - 1));
    mixer_.stepRe = std::cos(-w * decimation);
    mixer_.stepIm = std::sin(-w * decimation);
}

size_t ChannelFilter::process(const float* in, size_t count, Complex* out, size_t* at) {
    const size_t kept = tapsRe_.size() - 1;
    // The last call's last samples followed by this call's: every window reads from one place.
    if (history_.size() < kept + count) {
        history_.resize(kept + count);
    }
    std::copy(in, in + count, history_.begin() + static_cast<std::ptrdiff_t>(kept));
    // Output j is due at input sample first + j * decimation, whose window begins kept samples
    // before it.
    const size_t first = untilOutput_ - 1;
    const size_t outputs = first < count ? (count - 1 - first) / decimation_ + 1 : 0;
    // Whole groups of windows are summed and mixed at a time.
    const size_t room = (outputs + kWindowsTogether - 1) / kWindowsTogether * kWindowsTogether;
    if (sumsRe_.size() < room) {
        for (std::vector<double>* v : {&sumsRe_, &sumsIm_, &phaseRe_, &phaseIm_}) {
            v->resize(room);
        }
    }
    FilterWindows(history_.data() + first, decimation_, outputs, tapsRe_.data(), tapsIm_.data(),
                  tapsRe_.size(), sumsRe_.data(), sumsIm_.data());
    // The phases in a loop of their own, each from the last, with the mixer in registers and
    // made whole again between runs.
    Mixer mixer = mixer_;
    const size_t step = decimation_;
    for (size_t j = 0; j < outputs;) {
        const size_t run = std::min<size_t>(outputs - j, Mixer::kRun - mixer.turns);
        for (const size_t end = j + run; j < end; ++j) {
            phaseRe_[j] = mixer.re;
            phaseIm_[j] = mixer.im;
            at[j] = first + j * step;
            mixer.turn();
        }
        mixer.turns += static_cast<uint32_t>(run);
        if (mixer.turns == Mixer::kRun) {
            mixer.renormalise();
        }
    }
    mixer_ = mixer;
    MixDown(sumsRe_.data(), sumsIm_.data(), phaseRe_.data(), phaseIm_.data(), outputs, out);
    untilOutput_ = first + outputs * decimation_ + 1 - count;
    std::copy(history_.begin() + static_cast<std::ptrdiff_t>(count),
              history_.begin() + static_cast<std::ptrdiff_t>(count + kept), history_.begin());
    return outputs;
}

void ChannelFilter::Mixer::turn() {
    const double next = re * stepRe - im * stepIm;
    im = re * stepIm + im * stepRe;
    re = next;
}

void ChannelFilter::Mixer::renormalise() {
    turns = 0;
    const double norm = 1 / std::sqrt(re * re + im * im);
    re *= norm;
    im *= norm;
}

}  // namespace radio

#pragma once
// The outputs of the demodulator's steps without a sync edge: the flags, and the level ramping
// from one decision's to the next at each output's position within the step (u, a fraction of
// the step). Levels lie within 0 to 15, so that only the flags need placing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "radio/demodulator_simd.h"

namespace radio {

// One step of `steps` outputs; with kSteps, the number known when compiled, the loop unrolls.
template <size_t kSteps>
void Ramp(uint8_t flags, float from, float to, const float* u, size_t steps, uint8_t* p) {
    const size_t n = kSteps > 0 ? kSteps : steps;
    const float rise = to - from;
    for (size_t k = 0; k < n; ++k) {
        p[k] = static_cast<uint8_t>(flags | static_cast<uint8_t>(from + rise * u[k] + 0.5f));
    }
}

// Four steps of kSteps outputs at once, without flags, the same to the bit as Ramp: their
// 4 kSteps outputs in groups of sixteen, in which lane i of vector v is the group's output
// 4i + v, so that the four vectors' lanes, shifted by 8v and or-ed, are its bytes in order.
template <size_t kSteps>
class FourSteps {
public:
    explicit FourSteps(const float* u) {
        for (size_t g = 0; g < kGroups; ++g) {
            for (size_t v = 0; v < 4; ++v) {
                for (size_t i = 0; i < 4; ++i) {
                    const size_t o = 16 * g + 4 * i + v;
                    position_[g][v][i] = o < kOutputs ? u[o % kSteps] : 0.0f;
                }
            }
        }
    }
    // ramp[0] the level before the four steps, ramp[1] to ramp[4] theirs.
    void operator()(const float* ramp, uint8_t* p) const {
        const Float4 from = Load4(ramp);
        make(from, Load4(ramp + 1) - from, p, std::make_index_sequence<kGroups>{});
    }

private:
    static constexpr size_t kOutputs = 4 * kSteps;
    static constexpr size_t kGroups = (kOutputs + 15) / 16;
    // Which of the four steps output o belongs to; lanes past the outputs take the last.
    static constexpr int StepOf(size_t o) {
        return o < kOutputs ? static_cast<int>(o / kSteps) : 3;
    }
    // Each lane's step's value of x, for vector kFirst (the group's first output in it).
    template <size_t kFirst>
    static Float4 Pick(Float4 x) {
        return __builtin_shufflevector(x, x, StepOf(kFirst), StepOf(kFirst + 4), StepOf(kFirst + 8),
                                       StepOf(kFirst + 12));
    }
    template <size_t kGroup, size_t... kV>
    Mask4 group(Float4 from, Float4 rise, std::index_sequence<kV...>) const {
        return ((__builtin_convertvector(Pick<16 * kGroup + kV>(from) +
                                             Pick<16 * kGroup + kV>(rise) * position_[kGroup][kV] +
                                             0.5f,
                                         Mask4)
                 << static_cast<int>(8 * kV)) |
                ...);
    }
    template <size_t... kG>
    void make(Float4 from, Float4 rise, uint8_t* p, std::index_sequence<kG...>) const {
        (store(group<kG>(from, rise, std::make_index_sequence<4>{}), p + 16 * kG,
               std::min<size_t>(16, kOutputs - 16 * kG)),
         ...);
    }
    static void store(Mask4 bytes, uint8_t* p, size_t n) { std::memcpy(p, &bytes, n); }

    Float4 position_[kGroups][4];
};

// count steps' outputs without flags: ramp[0] the level before them, ramp[1] to ramp[count]
// theirs.
template <size_t kSteps>
void Ramps(const float* ramp, size_t count, const float* u, size_t steps, uint8_t* p) {
    size_t j = 0;
    if constexpr (kSteps > 0) {
        const FourSteps<kSteps> four(u);
        for (; j + 4 <= count; j += 4) {
            four(ramp + j, p + j * kSteps);
        }
    }
    for (; j < count; ++j) {
        Ramp<kSteps>(0, ramp[j], ramp[j + 1], u, steps, p + j * steps);
    }
}

}  // namespace radio

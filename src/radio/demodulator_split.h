#pragma once
// Complex samples split into arrays of their real and of their imaginary parts, four at a time.
#include <cstddef>
#include <cstring>

#include "radio/demodulator_channel.h"
#include "radio/demodulator_simd.h"

namespace radio {

inline void SplitComplex(const Complex* y, size_t count, float* re, float* im) {
    static_assert(sizeof(Complex) == 2 * sizeof(float));
    size_t j = 0;
    for (; j + 4 <= count; j += 4) {
        Float4 low, high;  // two samples each
        std::memcpy(&low, &y[j], sizeof low);
        std::memcpy(&high, &y[j + 2], sizeof high);
        Store4(&re[j], __builtin_shufflevector(low, high, 0, 2, 4, 6));
        Store4(&im[j], __builtin_shufflevector(low, high, 1, 3, 5, 7));
    }
    for (; j < count; ++j) {
        re[j] = y[j].re;
        im[j] = y[j].im;
    }
}

}  // namespace radio

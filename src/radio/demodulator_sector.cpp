#include "radio/demodulator_sector.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace radio {
namespace {

using Double2 = double __attribute__((vector_size(16)));
using Long2 = int64_t __attribute__((vector_size(16)));

double Abs(double v) {
    return std::abs(v);
}

// The sign bit cleared, as std::abs does.
Double2 Abs(Double2 v) {
    return reinterpret_cast<Double2>(reinterpret_cast<Long2>(v) &
                                     (Long2{} + std::numeric_limits<int64_t>::max()));
}

// Nonzero where a window's sum, re and im, turned lies outside the sector: for a number, and for
// each lane of vectors.
template <typename T>
auto OutOfRange(T re, T im, std::complex<double> turn, double slope) {
    // The product written out: std::complex's checks for infinities cost more than it does.
    const T turnedRe = re * turn.real() - im * turn.imag();
    const T turnedIm = re * turn.imag() + im * turn.real();
    return (turnedRe <= T{}) | (Abs(turnedIm) > slope * turnedRe);
}

}  // namespace

// Two windows at a time, with AVX's three-operand instructions in the clone for processors that
// have them; the same either way.
__attribute__((target_clones("avx2", "default"))) uint64_t EveryOtherInSector(
    const std::complex<double>* to, const std::complex<double>* from, size_t count,
    std::complex<double> turn, double slope) {
    uint64_t inside = 0;
    size_t k = 0;
    for (; k + 2 <= count; k += 2) {
        const auto part = [&](size_t lane, auto of) {
            return of(to[2 * (k + lane)]) - of(from[2 * (k + lane)]);
        };
        const auto re = [](std::complex<double> z) { return z.real(); };
        const auto im = [](std::complex<double> z) { return z.imag(); };
        const Double2 res = {part(0, re), part(1, re)};
        const Double2 ims = {part(0, im), part(1, im)};
        // Each lane all ones where it is outside, 0 where inside.
        const auto out = OutOfRange(res, ims, turn, slope);
        inside |= static_cast<uint64_t>((out[0] + 1) | (out[1] + 1) << 1) << k;
    }
    for (; k < count; ++k) {
        const std::complex<double> sum = to[2 * k] - from[2 * k];
        inside |= static_cast<uint64_t>(OutOfRange(sum.real(), sum.imag(), turn, slope) == 0) << k;
    }
    return inside;
}

}  // namespace radio

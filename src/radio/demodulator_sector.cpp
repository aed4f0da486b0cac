#include "radio/demodulator_sector.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

namespace radio {
namespace {

using Double2 = double __attribute__((vector_size(16)));
using Double4 = double __attribute__((vector_size(32)));
using Long4 = int64_t __attribute__((vector_size(32)));

}  // namespace

// Four windows at a time, with AVX's wider registers in the clone for processors that have them;
// the same either way. Everything in one body: a function that takes or gives a vector of four
// would pass it differently with AVX and without.
__attribute__((target_clones("avx2", "default"))) uint64_t EveryOtherInSector(
    const std::complex<double>* to, const std::complex<double>* from, size_t count,
    std::complex<double> turn, double slope) {
    // Bits 0 to 3: whether the windows from f[0] to t[0], f[2] to t[2] ... lie inside. Inlined
    // into each clone.
    const auto four = [&](const std::complex<double>* t, const std::complex<double>* f)
        __attribute__((always_inline)) {
        // Windows 0 and 2 (re, im, re, im), and 1 and 3.
        Double2 t0, t1, t2, t3, f0, f1, f2, f3;
        std::memcpy(&t0, t, sizeof t0);
        std::memcpy(&t1, t + 2, sizeof t1);
        std::memcpy(&t2, t + 4, sizeof t2);
        std::memcpy(&t3, t + 6, sizeof t3);
        std::memcpy(&f0, f, sizeof f0);
        std::memcpy(&f1, f + 2, sizeof f1);
        std::memcpy(&f2, f + 4, sizeof f2);
        std::memcpy(&f3, f + 6, sizeof f3);
        const Double4 even = __builtin_shufflevector(t0, t2, 0, 1, 2, 3) -
                             __builtin_shufflevector(f0, f2, 0, 1, 2, 3);
        const Double4 odd = __builtin_shufflevector(t1, t3, 0, 1, 2, 3) -
                            __builtin_shufflevector(f1, f3, 0, 1, 2, 3);
        const Double4 re = __builtin_shufflevector(even, odd, 0, 4, 2, 6);
        const Double4 im = __builtin_shufflevector(even, odd, 1, 5, 3, 7);
        // The product written out: std::complex's checks for infinities cost more than it does.
        const Double4 turnedRe = re * turn.real() - im * turn.imag();
        const Double4 turnedIm = re * turn.imag() + im * turn.real();
        // The sign bit cleared, as std::abs does.
        const Double4 across = reinterpret_cast<Double4>(
            reinterpret_cast<Long4>(turnedIm) & (Long4{} + std::numeric_limits<int64_t>::max()));
        // All bits set in a lane that lies outside.
        const auto out = (turnedRe <= Double4{}) | (across > slope * turnedRe);
        const auto bit = [&](int lane) { return static_cast<uint64_t>(out[lane] + 1) << lane; };
        return bit(0) | bit(1) | bit(2) | bit(3);
    };
    uint64_t inside = 0;
    size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        inside |= four(to + 2 * k, from + 2 * k) << k;
    }
    if (k < count) {
        // The last few from copies with sums of zero after them, which lie outside.
        std::array<std::complex<double>, 7> toRest{}, fromRest{};
        std::copy_n(to + 2 * k, 2 * (count - k) - 1, toRest.begin());
        std::copy_n(from + 2 * k, 2 * (count - k) - 1, fromRest.begin());
        inside |= four(toRest.data(), fromRest.data()) << k;
    }
    return inside;
}

}  // namespace radio

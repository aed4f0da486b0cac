#include "radio/demodulator_products.h"

namespace radio {

// Both loops vectorise, over AVX's wider registers in the clones for processors that have them;
// the same values to the bit either way.

__attribute__((target_clones("avx2", "default"))) void ProductsOf(const Complex* now,
                                                                  const Complex* then, size_t count,
                                                                  double* re, double* im,
                                                                  double* power) {
    for (size_t j = 0; j < count; ++j) {
        re[j] = static_cast<double>(now[j].re * then[j].re + now[j].im * then[j].im);
        im[j] = static_cast<double>(now[j].im * then[j].re - now[j].re * then[j].im);
        power[j] = static_cast<double>(now[j].re * now[j].re + now[j].im * now[j].im);
    }
}

__attribute__((target_clones("avx2", "default"))) void WindowSums(
    const std::complex<double>* last, const std::complex<double>* before, size_t count, float* re,
    float* im) {
    for (size_t j = 0; j < count; ++j) {
        const std::complex<double> sum = last[j] - before[j];
        re[j] = static_cast<float>(sum.real());
        im[j] = static_cast<float>(sum.imag());
    }
}

}  // namespace radio

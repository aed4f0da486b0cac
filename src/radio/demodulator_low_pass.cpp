/*
 * Computes windowed taps in double precision, totalling them on the way, then divides by the total
 * and narrows to float.
 */
#include "radio/demodulator_low_pass.h"

#include <cmath>
#include <cstddef>
#include <numbers>

namespace radio {

std::vector<float> LowPass(double rate, double passHz, double stopHz) {
    // A Hamming window's transition takes about 3.3 / taps of the rate.
    const int n = static_cast<int>(std::ceil(3.3 * rate / (stopHz - passHz))) | 1;
    // Mid-transition as a fraction of the rate: 1000 and 2000 Hz at 48000 give 0.03125.
    const double cutoff = (passHz + stopHz) / 2 / rate;
    const int half = n / 2;
    std::vector<double> taps(static_cast<size_t>(n));
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const double k = i - half;
        // The middle tap takes the limit, since the quotient there would be 0 / 0.
        const double sinc =
            k == 0 ? 2 * cutoff
                   : std::sin(2 * std::numbers::pi * cutoff * k) / (std::numbers::pi * k);
        // Rises from 0.08 at either end to 1 at i = half.
        const double window = 0.54 - 0.46 * std::cos(2 * std::numbers::pi * i / (n - 1));
        taps[static_cast<size_t>(i)] = sinc * window;
        sum += sinc * window;
    }
    std::vector<float> out;
    out.reserve(taps.size());
    for (const double t : taps) {
        out.push_back(static_cast<float>(t / sum));
    }
    return out;
}

}  // namespace radio

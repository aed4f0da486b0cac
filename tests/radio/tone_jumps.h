#pragma once
// A busy baseband channel: a tone of unit amplitude whose frequency jumps, every eight samples,
// to one drawn at random within 550 Hz either side of the centre, with its phase kept.
#include <complex>
#include <cstddef>
#include <numbers>
#include <random>
#include <vector>

namespace testing_support {

inline std::vector<std::complex<float>> ToneJumps(double seconds, double rate, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> hz(-550, 550);
    std::vector<std::complex<float>> y;
    double phase = 0;
    while (y.size() < static_cast<std::size_t>(seconds * rate)) {
        const double step = 2 * std::numbers::pi * hz(rng) / rate;
        for (int n = 0; n < 8; ++n, phase += step) {
            y.push_back(std::polar(1.0f, static_cast<float>(phase)));
        }
    }
    return y;
}

}  // namespace testing_support

#pragma once
// A stand-in for speech: a voice's pulse train, its pitch wandering, through three formant
// resonators that glide from vowel to vowel, in syllables with pauses between words. Steady
// harmonics and formants in the band of the start tone, as real speech has.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace testing_support {

using namespace radio;

inline std::vector<float> SpeechLike(double seconds, double rate, unsigned seed) {
    struct Vowel {
        double f1, f2, f3;
    };
    static constexpr Vowel kVowels[] = {{730, 1090, 2440}, {270, 2290, 3010}, {300, 870, 2240},
                                        {530, 1840, 2480}, {570, 840, 2410},  {440, 1020, 2240},
                                        {660, 1720, 2410}, {490, 1350, 1690}};
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    const auto total = static_cast<size_t>(seconds * rate);
    std::vector<float> out;
    out.reserve(total);
    // Two-pole resonators, one per formant, with their state.
    double y1[3] = {}, y2[3] = {};
    Vowel from = kVowels[0];
    Vowel to = kVowels[1];
    double pitch = 140;
    double phase = 0;
    while (out.size() < total) {
        // A syllable of 120-300 ms gliding to the next vowel, or now and then a pause.
        const auto length = static_cast<size_t>((0.12 + 0.18 * uniform(rng)) * rate);
        const bool pause = uniform(rng) < 0.15;
        from = to;
        to = kVowels[rng() % std::size(kVowels)];
        const double pitchTo = 100 + 140 * uniform(rng);
        for (size_t n = 0; n < length && out.size() < total; ++n) {
            const double u = static_cast<double>(n) / static_cast<double>(length);
            const double f[3] = {from.f1 + (to.f1 - from.f1) * u, from.f2 + (to.f2 - from.f2) * u,
                                 from.f3 + (to.f3 - from.f3) * u};
            const double f0 = pitch + (pitchTo - pitch) * u;
            phase += f0 / rate;
            double x = 0;
            if (phase >= 1) {
                phase -= 1;
                x = pause ? 0 : 1;
            }
            double sum = 0;
            for (int k = 0; k < 3; ++k) {
                const double r = std::exp(-std::numbers::pi * 80 / rate);
                const double c = 2 * r * std::cos(2 * std::numbers::pi * f[k] / rate);
                const double y = x + c * y1[k] - r * r * y2[k];
                y2[k] = y1[k];
                y1[k] = y;
                sum += y / (k + 1);
            }
            out.push_back(static_cast<float>(sum));
        }
        pitch = pitchTo;
    }
    float peak = 0;
    for (const float v : out) {
        peak = std::max(peak, std::abs(v));
    }
    for (float& v : out) {
        v *= 0.5f / peak;
    }
    return out;
}

}  // namespace testing_support

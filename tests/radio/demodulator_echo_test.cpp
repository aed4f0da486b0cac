#include "radio/demodulator_echo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "radio/round_trip.h"

namespace radio {
namespace {

constexpr double kRate = 3675;  // the channel's rate at 11,025 Hz

// A baseband FM signal of unit envelope whose tone jumps every few milliseconds anywhere in the
// band, as a picture's pixels and syncs do.
std::vector<std::complex<float>> Jumps(double seconds, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> hz(-550, 550);
    std::uniform_int_distribution<int> length(4, 12);
    std::vector<std::complex<float>> s;
    double phase = 0;
    while (s.size() < static_cast<size_t>(seconds * kRate)) {
        const double step = 2 * std::numbers::pi * hz(rng) / kRate;
        for (int n = length(rng); n > 0; --n) {
            s.push_back(std::polar(1.0f, static_cast<float>(phase)));
            phase += step;
        }
    }
    return s;
}

struct Heard {
    bool active = false;
    double delay = 0;
    std::complex<float> gain;
    double envelopeSpread = 0;  // rms of the last second's envelope against its mean
};

Heard Cancel(const std::vector<std::complex<float>>& y) {
    EchoCanceller canceller(kRate);
    std::vector<Complex> x;
    for (const std::complex<float> v : y) {
        x.push_back({v.real(), v.imag()});
    }
    canceller.cancel(x.data(), x.size());
    std::vector<float> envelope;
    for (const Complex v : x) {
        envelope.push_back(std::hypot(v.re, v.im));
    }
    Heard h;
    h.active = canceller.echo(h.delay, h.gain);
    const size_t from = envelope.size() - static_cast<size_t>(kRate);
    double sum = 0, squares = 0;
    for (size_t n = from; n < envelope.size(); ++n) {
        sum += envelope[n];
        squares += envelope[n] * envelope[n];
    }
    const double count = static_cast<double>(envelope.size() - from);
    h.envelopeSpread = std::sqrt(squares / count - (sum / count) * (sum / count)) / (sum / count);
    return h;
}

// Echoes of several delays, gains and phases, down to a weak one whose beat barely stirs the
// envelope: each is found where it lies and its gain learnt, and what comes out has the steady
// envelope of the signal alone.
TEST(EchoCanceller, FindsAndRemovesAnEcho) {
    struct Case {
        int delay;  // samples
        std::complex<float> gain;
    };
    for (const Case c : {Case{18, {0.5f, 0.0f}}, Case{7, {0.0f, -0.5f}}, Case{33, {-0.3f, 0.2f}},
                         Case{12, {0.6f, 0.3f}}, Case{25, {0.0f, 0.15f}}}) {
        const std::vector<std::complex<float>> s = Jumps(4, 1);
        std::vector<std::complex<float>> y = s;
        for (size_t n = static_cast<size_t>(c.delay); n < y.size(); ++n) {
            y[n] += c.gain * s[n - static_cast<size_t>(c.delay)];
        }
        const Heard h = Cancel(y);
        const std::string name = std::to_string(c.delay) + " samples";
        ASSERT_TRUE(h.active) << name;
        EXPECT_NEAR(h.delay, c.delay, 1) << name;
        EXPECT_LT(std::abs(h.gain - c.gain), 0.05) << name;
        EXPECT_LT(h.envelopeSpread, 0.05) << name;
    }
}

// The signal alone, noise alone, the signal in noise and noise 100 Hz wide at the sync tone
// (whose level wanders as an echo's beat does, but slowly) have no echo to find.
TEST(EchoCanceller, FindsNoEchoWhereThereIsNone) {
    std::mt19937 rng(3);
    std::normal_distribution<float> noise(0.0f, 0.7f);
    const std::vector<std::complex<float>> s = Jumps(10, 2);
    const auto white = [&] { return std::complex<float>(noise(rng), noise(rng)); };
    const float narrow = static_cast<float>(std::exp(-2 * std::numbers::pi * 50 / kRate));
    std::complex<float> low;
    struct Case {
        const char* name;
        std::function<std::complex<float>(size_t)> sample;
    };
    const Case cases[] = {
        {"signal", [&](size_t n) { return s[n]; }},
        {"noise", [&](size_t) { return white(); }},
        {"signal in noise", [&](size_t n) { return s[n] + 0.3f * white(); }},
        {"narrow noise",
         [&](size_t n) {
             low = narrow * low + (1 - narrow) * white();
             const double turn = -2 * std::numbers::pi * 550 * static_cast<double>(n) / kRate;
             return 10.0f * low * std::polar(1.0f, static_cast<float>(turn));
         }},
    };
    for (const Case& c : cases) {
        std::vector<std::complex<float>> y;
        for (size_t n = 0; n < s.size(); ++n) {
            y.push_back(c.sample(n));
        }
        EXPECT_FALSE(Cancel(y).active) << c.name;
    }
}

// Through the whole receiver: a picture in mode C behind an echo starts on time and reaches
// nearly the quality it has without one.
TEST(EchoCanceller, PicturesBehindAnEchoKeepTheirQuality) {
    struct Case {
        double seconds;
        double db;
        double snrDb;
    };
    const Transmission tx = testing_support::SmoothTransmission(3, 96);
    for (const Case c :
         {Case{0.005, -6, 200}, Case{0.002, -6, 200}, Case{0.009, -10, 200}, Case{0.005, -6, 20}}) {
        const testing_support::RoundTrip r = testing_support::RunRoundTrip(
            tx, 11025, {.snrDb = c.snrDb, .echoSeconds = c.seconds, .echoDb = c.db});
        const std::string name = std::to_string(c.seconds * 1000) + " ms at " +
                                 std::to_string(c.db) + " dB, SNR " + std::to_string(c.snrDb);
        ASSERT_EQ(r.received.starts, 1) << name;
        EXPECT_NEAR(static_cast<double>(r.received.lastStartTick),
                    static_cast<double>(r.reference.lastStartTick), 1.0)
            << name;
        EXPECT_GT(r.psnrDb, 27) << name;
    }
}

}  // namespace
}  // namespace radio

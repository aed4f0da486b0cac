// The demodulator's pieces against plain reference computations.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <random>
#include <vector>

#include "radio/demodulator_atan.h"
#include "radio/demodulator_channel.h"
#include "radio/demodulator_low_pass.h"
#include "radio/demodulator_products.h"
#include "radio/demodulator_ramp.h"
#include "radio/demodulator_samples.h"

namespace radio {
namespace {

TEST(FastAtan2, AgreesWithTheLibraryAllRoundTheCircle) {
    constexpr double kTolerance = 0.0016;  // radians
    for (int i = 0; i < 3600; ++i) {
        const double angle = -std::numbers::pi + 2 * std::numbers::pi * (i + 0.5) / 3600;
        for (const double radius : {1e-6, 1.0, 1e6}) {
            const auto y = static_cast<float>(radius * std::sin(angle));
            const auto x = static_cast<float>(radius * std::cos(angle));
            EXPECT_NEAR(FastAtan2(y, x), std::atan2(y, x), kTolerance) << angle << " " << radius;
        }
    }
    // The axes and the origin.
    struct Case {
        float y, x;
        double want;
    };
    for (const Case c :
         {Case{0, 1, 0}, Case{1, 0, std::numbers::pi / 2}, Case{0, -1, std::numbers::pi},
          Case{-1, 0, -std::numbers::pi / 2}, Case{0, 0, 0}}) {
        EXPECT_NEAR(FastAtan2(c.y, c.x), c.want, kTolerance) << c.y << ", " << c.x;
    }
}

// Many at once, to the bit the same as one at a time: all round the circle, at every scale, on
// the axes either side of zero and at the origin.
TEST(FastAtan2, ManyAtOnceAreTheSameToTheBit) {
    std::vector<float> ys, xs;
    for (int i = 0; i < 720; ++i) {
        const double angle = 2 * std::numbers::pi * i / 720;
        for (const double radius : {1e-30, 1e-6, 1.0, 1e6}) {
            ys.push_back(static_cast<float>(radius * std::sin(angle)));
            xs.push_back(static_cast<float>(radius * std::cos(angle)));
        }
    }
    for (const float y : {0.0f, -0.0f, 1.0f, -1.0f}) {
        for (const float x : {0.0f, -0.0f, 1.0f, -1.0f}) {
            ys.push_back(y);
            xs.push_back(x);
        }
    }
    ASSERT_EQ(ys.size() % 4, 0u);
    std::vector<float> many(ys.size());
    FastAtan2Many(ys.data(), xs.data(), many.data(), ys.size());
    for (size_t i = 0; i < ys.size(); ++i) {
        const float one = FastAtan2(ys[i], xs[i]);
        EXPECT_EQ(std::bit_cast<uint32_t>(many[i]), std::bit_cast<uint32_t>(one))
            << ys[i] << ", " << xs[i] << ": " << many[i] << " against " << one;
    }
}

// Four steps at once, to the bit the same as one at a time, and not a byte beyond the last step:
// for each number of outputs a step that is unrolled, over runs of steps that do and do not fill
// fours, with levels on whole numbers, on halves and between.
template <size_t kSteps>
void ExpectRampsAsOneStepAtATime() {
    std::mt19937 rng(kSteps);
    std::uniform_real_distribution<float> between(0.0f, 15.0f);
    std::vector<float> u;
    for (size_t k = 0; k < kSteps; ++k) {
        u.push_back((static_cast<float>(k) + 0.2f) / kSteps);
    }
    for (const size_t count : std::initializer_list<size_t>{1, 3, 4, 5, 8, 11, 65}) {
        std::vector<float> ramp(count + 1);
        for (size_t j = 0; j < ramp.size(); ++j) {
            const auto whole = static_cast<float>(rng() % 16);
            ramp[j] = j % 3 == 0   ? whole
                      : j % 3 == 1 ? between(rng)
                                   : std::min(whole, 14.0f) + 0.5f;
        }
        const size_t outputs = count * kSteps;
        std::vector<uint8_t> want(outputs + 16, 0xEE);
        std::vector<uint8_t> got = want;
        for (size_t j = 0; j < count; ++j) {
            Ramp<0>(0, ramp[j], ramp[j + 1], u.data(), kSteps, want.data() + j * kSteps);
        }
        Ramps<kSteps>(ramp.data(), count, u.data(), kSteps, got.data());
        EXPECT_EQ(got, want) << kSteps << " outputs a step, " << count << " steps";
    }
}

TEST(Ramps, FourStepsAtOnceAreTheSameAsOneAtATime) {
    ExpectRampsAsOneStepAtATime<2>();
    ExpectRampsAsOneStepAtATime<3>();
    ExpectRampsAsOneStepAtATime<4>();
    ExpectRampsAsOneStepAtATime<6>();
    ExpectRampsAsOneStepAtATime<12>();
    ExpectRampsAsOneStepAtATime<13>();
}

// The library's rounding to the bit: halves away from zero on both sides, the doubles next to a
// half, whole numbers, and positions as large as a day of samples.
TEST(RoundHalfAway, IsTheLibrarysRounding) {
    std::vector<double> xs = {0.0,       -0.0,       0.5,           -0.5,         1.5,
                              -1.5,      2.5,        -2.5,          3.0,          -3.0,
                              1e9 + 0.5, -1e9 - 0.5, 4.0e12 + 0.25, 4.0e12 + 0.75};
    for (const double x : {0.5, 2.5, 1e6 + 0.5, -0.5, -2.5}) {
        xs.push_back(std::nextafter(x, 0.0));
        xs.push_back(std::nextafter(x, x * 2));
    }
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> position(-1e7, 1e7);
    for (int i = 0; i < 1000; ++i) {
        xs.push_back(position(rng));
    }
    for (const double x : xs) {
        EXPECT_EQ(RoundHalfAway(x), std::lround(x)) << std::hexfloat << x;
    }
}

// The gain of taps at a frequency, as a fraction of the rate.
double Gain(const std::vector<float>& taps, double cyclesPerSample) {
    std::complex<double> sum;
    for (size_t k = 0; k < taps.size(); ++k) {
        sum += static_cast<double>(taps[k]) *
               std::polar(1.0, -2 * std::numbers::pi * cyclesPerSample * static_cast<double>(k));
    }
    return std::abs(sum);
}

TEST(LowPass, UnityGainInItsPassBandAndFortyNineDecibelsDownInItsStopBand) {
    struct Case {
        double rate, pass, stop;
    };
    for (const Case c : {Case{11025, 1000, 2000}, Case{8000, 1000, 2000}, Case{48000, 900, 3000}}) {
        const std::vector<float> taps = LowPass(c.rate, c.pass, c.stop);
        ASSERT_EQ(taps.size() % 2, 1u);
        for (size_t k = 0; k < taps.size() / 2; ++k) {
            ASSERT_EQ(taps[k], taps[taps.size() - 1 - k]) << "linear phase";
        }
        for (double hz = 0; hz <= c.pass; hz += c.pass / 20) {
            EXPECT_NEAR(Gain(taps, hz / c.rate), 1.0, 0.01) << c.rate << ": " << hz << " Hz";
        }
        for (double hz = c.stop; hz <= c.rate / 2; hz += 50) {
            EXPECT_LT(Gain(taps, hz / c.rate), std::pow(10.0, -49.0 / 20))
                << c.rate << ": " << hz << " Hz";
        }
    }
}

// Against mixing every sample down and filtering the complex result, then keeping every
// decimation-th: the same numbers, whatever the rate and the decimation.
TEST(ChannelFilter, IsAPlainMixThenFilterThenDecimate) {
    struct Case {
        double rate;
        int decimation;
    };
    constexpr double kCentre = 1750;
    for (const Case c : {Case{11025, 3}, Case{8000, 1}, Case{48000, 13}}) {
        ChannelFilter filter(c.rate, c.decimation, kCentre, 1000, 2000);
        const std::vector<float> taps = LowPass(c.rate, 1000, 2000);
        std::mt19937 rng(1);
        std::normal_distribution<float> noise(0.0f, 0.3f);
        std::vector<float> input(5000);
        for (float& v : input) {
            v = noise(rng);
        }
        std::vector<std::complex<double>> mixed(input.size());
        for (size_t n = 0; n < input.size(); ++n) {
            mixed[n] =
                static_cast<double>(input[n]) *
                std::polar(1.0, -2 * std::numbers::pi * kCentre * static_cast<double>(n) / c.rate);
        }
        // Taken in pieces of every length, shorter and longer than the filter.
        constexpr size_t kLongest = 1000;
        std::uniform_int_distribution<size_t> length(1, kLongest);
        std::vector<Complex> out(kLongest + 1);
        std::vector<size_t> at(out.size());
        size_t outputs = 0;
        for (size_t from = 0; from < input.size();) {
            const size_t count = std::min(input.size() - from, length(rng));
            const size_t got = filter.process(&input[from], count, out.data(), at.data());
            for (size_t j = 0; j < got; ++j) {
                const size_t n = from + at[j];
                ++outputs;
                ASSERT_EQ((n + 1) % static_cast<size_t>(c.decimation), 0u) << n;
                std::complex<double> want;
                for (size_t k = 0; k < taps.size() && k <= n; ++k) {
                    want += static_cast<double>(taps[k]) * mixed[n - k];
                }
                ASSERT_NEAR(out[j].re, want.real(), 2e-5) << c.rate << ", sample " << n;
                ASSERT_NEAR(out[j].im, want.imag(), 2e-5) << c.rate << ", sample " << n;
            }
            from += count;
        }
        EXPECT_EQ(outputs, input.size() / static_cast<size_t>(c.decimation));
        EXPECT_DOUBLE_EQ(filter.delay(), static_cast<double>(taps.size() - 1) / 2);
    }
}

// Windows of lagged products from running totals, against summing the window afresh.
TEST(LaggedProducts, WindowsAreTheSumsOverTheirSamples) {
    constexpr int kLag = 2;
    LaggedProducts products(64, kLag);
    std::vector<Complex> y(1, Complex{});  // sample 0: the silence before the stream
    std::mt19937 rng(3);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    for (int n = 1; n < 200; ++n) {
        y.push_back({noise(rng), noise(rng)});
    }
    // In blocks of uneven sizes, some shorter than the lag, two ending inside windows looked at:
    // the totals run on across them.
    size_t pushed = 1;
    for (const size_t block : std::initializer_list<size_t>{1, 1, 5, 64, 84, 35, 9}) {
        products.push(y.data() + pushed, block);
        pushed += block;
    }
    ASSERT_EQ(pushed, y.size());
    const auto at = [&](int n) {
        return n < 0 ? std::complex<double>{}
                     : std::complex<double>(y[static_cast<size_t>(n)].re,
                                            y[static_cast<size_t>(n)].im);
    };
    for (const auto& [first, last] :
         {std::pair{150, 160}, std::pair{190, 199}, std::pair{199, 199}}) {
        std::complex<double> sum;
        double power = 0;
        for (int n = first; n <= last; ++n) {
            sum += at(n) * std::conj(at(n - kLag));
            power += (std::norm(at(n)) + std::norm(at(n - kLag))) / 2;
        }
        const ProductWindow w =
            products.window(static_cast<uint64_t>(first), static_cast<uint64_t>(last));
        EXPECT_NEAR(w.sum.real(), sum.real(), 1e-4);
        EXPECT_NEAR(w.sum.imag(), sum.imag(), 1e-4);
        EXPECT_NEAR(w.power, power, 1e-4);
        EXPECT_EQ(w.length, last + 1 - first);
    }
    // A steady tone is clean; the same window with the tone gone is silence.
    LaggedProducts tone(64, kLag);
    for (int n = 0; n < 100; ++n) {
        const std::complex<double> v = std::polar(0.001, 0.3 * n);
        const Complex in{static_cast<float>(v.real()), static_cast<float>(v.imag())};
        tone.push(&in, 1);
    }
    EXPECT_NEAR(tone.window(80, 99).clean(), 1.0, 1e-3);
    EXPECT_NEAR(std::arg(tone.window(80, 99).sum), 0.3 * kLag, 1e-3);
    const std::vector<Complex> silence(40);
    tone.push(silence.data(), silence.size());
    EXPECT_EQ(tone.window(120, 139).clean(), 0.0);
    EXPECT_EQ(tone.window(120, 139).sum, std::complex<double>{});
}

}  // namespace
}  // namespace radio

#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "radio/demodulator.h"
#include "radio/demodulator_carrier.h"
#include "radio/round_trip.h"
#include "radio/test_picture.h"

namespace radio {
namespace {

// A steady carrier at -6 dB, on for a second before the picture and through it, from below the
// sync tone to beyond the channel's band: the picture still starts on time and loses little.
TEST(DemodulatorCarrier, ASteadyCarrierCostsLittleAnywhereInTheBand) {
    const Transmission tx = testing_support::SmoothTransmission(0, 24);
    const testing_support::RoundTrip clean =
        testing_support::RunRoundTrip(tx, 11025, {.snrDb = 20});
    for (const double hz : {300.0, 1000.0, 1200.0, 1900.0, 2300.0, 3000.0}) {
        const testing_support::RoundTrip r = testing_support::RunRoundTrip(
            tx, 11025, {.snrDb = 20, .carrierHz = hz, .carrierLeadInSeconds = 1});
        EXPECT_EQ(r.received.starts, 1) << hz << " Hz";
        EXPECT_NEAR(static_cast<double>(r.received.lastStartTick),
                    static_cast<double>(r.reference.lastStartTick), 2)
            << hz << " Hz";
        EXPECT_GT(r.psnrDb, clean.psnrDb - 3) << hz << " Hz";
    }
}

// The test picture in mode X: bars, a wedge and stripes whose lines repeat for a quarter of the
// picture each. It loses nothing to the canceller where there is no carrier, and little to one at
// -6 dB on its black or white tone, which the picture's own tones unsettle again and again.
TEST(DemodulatorCarrier, ACarrierOnAPicturesToneCostsLittleWhereLinesRepeat) {
    const Transmission tx = TestPictureTransmission(5);
    const testing_support::RoundTrip clean = testing_support::RunRoundTrip(tx, 11025, {});
    EXPECT_GT(clean.psnrDb, 14);
    for (const double hz : {1500.0, 2300.0}) {
        const testing_support::RoundTrip r =
            testing_support::RunRoundTrip(tx, 11025, {.carrierHz = hz, .carrierLeadInSeconds = 1});
        EXPECT_EQ(r.received.starts, 1) << hz << " Hz";
        EXPECT_GT(r.psnrDb, clean.psnrDb - 0.4) << hz << " Hz";
    }
}

// Ten seconds of a carrier with noise, alone, in and beside the sync band.
TEST(DemodulatorCarrier, ACarrierAloneNeverRaisesStart) {
    constexpr double kRate = 11025;
    for (const double hz : {1100.0, 1200.0, 1300.0, 1900.0}) {
        std::vector<float> audio(static_cast<size_t>(10 * kRate));
        for (size_t n = 0; n < audio.size(); ++n) {
            audio[n] = static_cast<float>(
                0.3 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(n) / kRate) +
                0.01 * std::sin(0.7 * static_cast<double>(n * n % 9973)));
        }
        Demodulator d(kRate);
        std::vector<uint8_t> out(audio.size());
        d.process(audio.data(), audio.size(), out.data());
        int starts = 0;
        for (const uint8_t o : out) {
            starts += UnpackOutputs(o).start;
        }
        EXPECT_EQ(starts, 0) << hz << " Hz";
    }
}

// Four seconds of one baseband tone, at 3675 Hz and at 5000 Hz, whose blocks differ in length; a
// tone that starts afresh with a phase of its own every `segmentSeconds` (as picture tones do
// after each sync) is a picture's, not a carrier.
TEST(CarrierCanceller, RemovesOnlyAToneWhosePhaseRunsOn) {
    struct Case {
        double rate;
        double hz;
        double segmentSeconds;
        bool removed;
    } const cases[] = {
        {3675, -550, 10, true},   {3675, 150, 10, true},     {3675, 1250, 10, true},
        {3675, -1450, 10, true},  {3675, -550, 0.06, false}, {3675, 550, 0.12, false},
        {5000, -550, 10, true},   {5000, 2000, 10, true},    {5000, -550, 0.06, false},
        {5000, 550, 0.12, false},
    };
    for (const Case& c : cases) {
        CarrierCanceller canceller(c.rate);
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> anyPhase(0, 2 * std::numbers::pi);
        double phase = anyPhase(rng);
        const auto total = static_cast<int>(4 * c.rate);
        const auto segment = static_cast<int>(c.segmentSeconds * c.rate);
        std::vector<Complex> y;
        for (int n = 0; n < total; ++n) {
            if (n % segment == 0) {
                phase = anyPhase(rng);
            }
            const double p = phase + 2 * std::numbers::pi * c.hz * n / c.rate;
            y.push_back(
                {static_cast<float>(0.3 * std::cos(p)), static_cast<float>(0.3 * std::sin(p))});
        }
        std::vector<Complex> e = y;
        canceller.cancel(e.data(), e.size());
        double in = 0, out = 0;
        for (auto n = static_cast<size_t>(total / 2); n < y.size(); ++n) {
            in += y[n].re * y[n].re + y[n].im * y[n].im;
            out += e[n].re * e[n].re + e[n].im * e[n].im;
        }
        const double removedDb = 10 * std::log10(in / std::max(out, 1e-20));
        if (c.removed) {
            EXPECT_GT(removedDb, 20) << c.hz << " Hz at " << c.rate;
        } else {
            EXPECT_LT(removedDb, 1)
                << c.hz << " Hz at " << c.rate << ", every " << c.segmentSeconds << " s";
        }
    }
}

// Six seconds of lines that repeat, each a sync and eight bars, as a picture's bars, wedge or long
// runs of one colour send them.
std::vector<std::complex<double>> RepeatingLines(double rate, double lineSeconds) {
    const auto line = static_cast<size_t>(lineSeconds * rate);
    const auto sync = static_cast<size_t>(0.009 * rate);
    std::vector<double> hz(line, -550);
    const double bars[] = {-250, -130, -20, 100, 200, 420, 480, 550};
    const size_t count = std::size(bars);
    for (size_t bar = 0; bar < count; ++bar) {
        for (size_t k = sync + bar * (line - sync) / count;
             k < sync + (bar + 1) * (line - sync) / count; ++k) {
            hz[k] = bars[bar];
        }
    }
    std::vector<std::complex<double>> y;
    double phase = 0;
    for (size_t n = 0; n < static_cast<size_t>(6 * rate); ++n) {
        phase += 2 * std::numbers::pi * hz[n % line] / rate;
        y.push_back(std::polar(1.0, phase));
    }
    return y;
}

// A picture whose lines repeat is a sum of steady tones a line's rate apart, none of them a
// carrier: nothing of it is removed. A carrier at -6 dB beside it, heard before the picture or
// coming in while the lines repeat, is removed all the same.
TEST(CarrierCanceller, LinesThatRepeatAreNoCarrier) {
    struct Case {
        double rate;
        double lineSeconds;
        double carrierFrom;  // seconds; none where negative
        double carrierHz;
        double linesFrom;
    } const cases[] = {
        {3675, 0.125, -1, 0, 0},   {3675, 0.0625, -1, 0, 0},  {5000, 0.125, -1, 0, 0},
        {5000, 0.0625, -1, 0, 0},  {3675, 0.125, 0, 330, 1},  {5000, 0.0625, 0, 330, 1},
        {3675, 0.125, 0, 200, 1},  {5000, 0.0625, 0, 200, 1}, {3675, 0.125, 2, 330, 0},
        {5000, 0.0625, 2, 330, 0},
    };
    for (const Case& c : cases) {
        const std::vector<std::complex<double>> lines = RepeatingLines(c.rate, c.lineSeconds);
        std::vector<Complex> y;
        for (size_t n = 0; n < lines.size(); ++n) {
            const double t = static_cast<double>(n) / c.rate;
            const std::complex<double> carrier =
                c.carrierFrom >= 0 && t >= c.carrierFrom
                    ? std::polar(0.5, 2 * std::numbers::pi * c.carrierHz * t)
                    : 0.0;
            const std::complex<double> v = (t >= c.linesFrom ? lines[n] : 0.0) + carrier;
            y.push_back({static_cast<float>(v.real()), static_cast<float>(v.imag())});
        }
        std::vector<Complex> e = y;
        CarrierCanceller canceller(c.rate);
        canceller.cancel(e.data(), e.size());
        double residual = 0;
        size_t changed = 0;
        for (size_t n = 0; n < y.size(); ++n) {
            changed += e[n].re != y[n].re || e[n].im != y[n].im ? 1 : 0;
            if (static_cast<double>(n) >= 4 * c.rate) {
                residual += std::norm(std::complex<double>(e[n].re, e[n].im) - lines[n]);
            }
        }
        const std::string name = std::to_string(c.rate) + " Hz, lines of " +
                                 std::to_string(c.lineSeconds) + " s, carrier from " +
                                 std::to_string(c.carrierFrom) + " s at " +
                                 std::to_string(c.carrierHz) + " Hz";
        if (c.carrierFrom < 0) {
            EXPECT_EQ(changed, 0u) << name;
        } else {
            const double carrierPower = 0.25 * 2 * c.rate;
            EXPECT_LT(10 * std::log10(residual / carrierPower), -20) << name;
        }
    }
}

// The window, worked out for half the samples, is the formula's at every sample, to the bit.
TEST(CarrierCanceller, TheWindowIsHannsAtEverySample) {
    for (size_t n = 8; n <= 65536; n *= 2) {
        const std::vector<float> window = HannWindow(n);
        ASSERT_EQ(window.size(), n);
        for (size_t k = 0; k < n; ++k) {
            const auto hann = static_cast<float>(
                0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(k) /
                                     static_cast<double>(n)));
            ASSERT_EQ(std::bit_cast<uint32_t>(window[k]), std::bit_cast<uint32_t>(hann))
                << "sample " << k << " of " << n;
        }
    }
}

// The narrowed search plans every block size the canceller may use (a quarter of a second at
// any channel rate) as the plain estimate does, with SIMD and without: the same plan, the same
// floats out.
TEST(CarrierCanceller, TransformsArePlannedAsThePlainEstimatePlansThem) {
    const auto describe = [](size_t n, unsigned flags) {
        float* arrays[4];
        for (float*& a : arrays) {
            a = fftwf_alloc_real(n);
        }
        fftw_iodim dim{static_cast<int>(n), 1, 1};
        const fftwf_plan plan = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, arrays[0], arrays[1],
                                                          arrays[2], arrays[3], flags);
        std::string text = "no plan";
        if (plan != nullptr) {
            char* printed = fftwf_sprint_plan(plan);
            text = printed;
            std::free(printed);
            fftwf_destroy_plan(plan);
        }
        for (float* a : arrays) {
            fftwf_free(a);
        }
        return text;
    };
    for (size_t n = 256; n <= 65536; n *= 2) {
        for (const unsigned simd : {0u, unsigned{FFTW_NO_SIMD}}) {
            const std::string plain = describe(n, FFTW_ESTIMATE | simd);
            EXPECT_NE(plain, "no plan");
            EXPECT_EQ(describe(n, kCarrierPlanFlags | simd), plain) << n << " points, " << simd;
        }
    }
}

}  // namespace
}  // namespace radio

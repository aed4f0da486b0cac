// The start tone finder on the lagged products of a made-up channel signal.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <deque>
#include <numbers>
#include <random>
#include <tuple>
#include <vector>

#include "radio/demodulator_channel.h"
#include "radio/demodulator_products.h"
#include "radio/demodulator_ring.h"
#include "radio/demodulator_samples.h"
#include "radio/demodulator_sector.h"
#include "radio/demodulator_start.h"
#include "radio/transmission.h"

namespace radio {
namespace {

constexpr double kRate = 3675;  // 11,025 Hz decimated by 3, as the demodulator has it
constexpr double kCentreHz = 1750;
const int kLag = SamplesOf(0.0005, kRate);

// Stretches of one frequency, mixed down by the centre, with a little noise.
class Channel {
public:
    void add(double hz, double seconds) {
        const auto count = static_cast<size_t>(std::lround(seconds * kRate));
        for (size_t i = 0; i < count; ++i) {
            phase_ += 2 * std::numbers::pi * (hz - kCentreHz) / kRate;
            const std::complex<double> y = std::polar(0.1, phase_);
            samples_.push_back({static_cast<float>(y.real() + noise_(rng_)),
                                static_cast<float>(y.imag() + noise_(rng_))});
        }
    }
    // A start tone off by offsetHz, then lines of the given period, the whole picture off too:
    // each line's video in stretches of black and of brighter levels.
    void picture(double offsetHz, double lineSeconds, int lines) {
        const double sync = static_cast<double>(kLineSyncUnits) / kSendUnitsPerSecond;
        add(kSyncHz + offsetHz, static_cast<double>(kStartToneUnits) / kSendUnitsPerSecond);
        for (int line = 0; line < lines; ++line) {
            if (line > 0) {
                add(kSyncHz + offsetHz, sync);
            }
            const double video = lineSeconds - sync;
            add(kBlackHz + offsetHz, video / 2);
            add(LevelFrequency(line % 16) + offsetHz, video / 4);
            add(kBlackHz + offsetHz, video / 4);
        }
    }
    const std::vector<Complex>& samples() const { return samples_; }

private:
    double phase_ = 0;
    std::mt19937 rng_{5};
    std::normal_distribution<double> noise_{0.0, 0.01};
    std::vector<Complex> samples_;
};

using Found = std::tuple<uint64_t, uint64_t, double, double, uint64_t>;

// What the finder finds when the products come in blocks of these sizes, over and over.
std::vector<Found> FoundIn(const std::vector<Complex>& samples, const std::vector<size_t>& blocks) {
    LaggedProducts products(PowerOfTwoAbove(0.5 * kRate + 512), kLag);
    StartToneFinder finder(kRate, kLag, kRate / (2 * std::numbers::pi * kLag), kCentreHz);
    std::deque<FoundTone> found;
    size_t done = 0;
    for (size_t i = 0; done < samples.size(); ++i) {
        const size_t count = std::min(blocks[i % blocks.size()], samples.size() - done);
        const uint64_t first = products.next();
        products.push(samples.data() + done, count);
        finder.scan(products, first, first + count, found);
        done += count;
    }
    std::vector<Found> all;
    for (const FoundTone& f : found) {
        all.emplace_back(f.tone.begin, f.tone.end, f.tone.offsetHz, f.tone.coherence, f.foundAt);
    }
    return all;
}

// Two pictures behind black, one of each line period and each mistuned, found where they begin;
// and found the same to the bit, confirmed at the same sample, whether the products come a sample
// at a time or in blocks of any size (longer than the looks taken at once, odd, across the
// ring's wraps).
TEST(StartToneFinder, FindsEachPictureTheSameWhateverBlocksTheProductsComeIn) {
    Channel channel;
    channel.add(kBlackHz, 0.4);
    const size_t firstBegin = channel.samples().size();
    channel.picture(-120, 0.0625, 12);
    channel.add(kBlackHz, 0.3);
    const size_t secondBegin = channel.samples().size();
    channel.picture(90, 0.125, 8);
    channel.add(kBlackHz, 0.6);

    const std::vector<Found> one = FoundIn(channel.samples(), {1});
    ASSERT_EQ(one.size(), 2u);
    // The products' sample 0 is the silence before the stream.
    const double slack = 0.002 * kRate;
    EXPECT_NEAR(static_cast<double>(std::get<0>(one[0])), static_cast<double>(firstBegin + 1),
                slack);
    EXPECT_NEAR(std::get<2>(one[0]), -120, 10);
    EXPECT_NEAR(static_cast<double>(std::get<0>(one[1])), static_cast<double>(secondBegin + 1),
                slack);
    EXPECT_NEAR(std::get<2>(one[1]), 90, 10);
    for (const std::vector<size_t>& blocks :
         std::vector<std::vector<size_t>>{{64}, {65}, {7, 300, 1, 129, 2}, {1000}}) {
        EXPECT_EQ(FoundIn(channel.samples(), blocks), one) << blocks.size() << " " << blocks[0];
    }
}

// Every other window's sum in or out of a sector, against turning each one: for any number of
// windows up to 64, sums all round the circle and of any size, and nothing for a sum of zero.
TEST(EveryOtherInSector, IsWhetherEachTurnedSumLiesWithinTheSector) {
    const std::complex<double> turn = std::polar(1.0, 1.9);
    const double slope = std::tan(1.2);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> angle(-std::numbers::pi, std::numbers::pi);
    std::uniform_real_distribution<double> scale(-12, 6);
    std::vector<std::complex<double>> to(128), from(128);
    for (size_t i = 0; i < to.size(); ++i) {
        from[i] = std::polar(std::pow(10.0, scale(rng)), angle(rng));
        to[i] = from[i] + std::polar(std::pow(10.0, scale(rng)), angle(rng));
    }
    to[10] = from[10];
    for (size_t count = 0; count <= 64; ++count) {
        uint64_t want = 0;
        for (size_t k = 0; k < count; ++k) {
            const std::complex<double> turned = (to[2 * k] - from[2 * k]) * turn;
            const bool inside =
                turned.real() > 0 && std::abs(turned.imag()) <= slope * turned.real();
            want |= static_cast<uint64_t>(inside) << k;
        }
        EXPECT_EQ(EveryOtherInSector(to.data(), from.data(), count, turn, slope), want) << count;
    }
}

}  // namespace
}  // namespace radio

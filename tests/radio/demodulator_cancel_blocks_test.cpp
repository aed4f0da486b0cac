#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <cstring>
#include <numbers>
#include <vector>

#include "radio/demodulator_carrier.h"
#include "radio/demodulator_echo.h"
#include "radio/tone_jumps.h"

namespace radio {
namespace {

constexpr double kRate = 3675;  // the channel's rate at 11,025 Hz

// Six seconds of tones jumping every few samples, behind an echo of 5 ms and beside a carrier
// that comes in after two seconds: both cancellers find what they remove within a block and
// cancel from then on.
std::vector<Complex> CarrierAndEcho() {
    const std::vector<std::complex<float>> s = testing_support::ToneJumps(6, kRate, 4);
    const auto delay = static_cast<size_t>(0.005 * kRate);
    std::vector<Complex> y;
    for (size_t n = 0; n < s.size(); ++n) {
        std::complex<float> v = s[n] + (n >= delay ? 0.5f * s[n - delay] : 0.0f);
        if (n >= static_cast<size_t>(2 * kRate)) {
            v += std::polar(0.5f, static_cast<float>(2 * std::numbers::pi * 330 *
                                                     static_cast<double>(n) / kRate));
        }
        y.push_back({v.real(), v.imag()});
    }
    return y;
}

template <typename Canceller>
std::vector<Complex> CancelInPieces(std::vector<Complex> y, size_t piece) {
    Canceller canceller(kRate);
    for (size_t n = 0; n < y.size(); n += piece) {
        canceller.cancel(&y[n], std::min(piece, y.size() - n));
    }
    return y;
}

bool SameBits(const std::vector<Complex>& a, const std::vector<Complex>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
}

// However the channel's samples are cut into calls (one at a time, pieces across the cancellers'
// own blocks, or all at once), each canceller gives the same samples to the bit.
TEST(CancelInBlocks, PiecesOfAnySizeGiveTheSameSamples) {
    const std::vector<Complex> y = CarrierAndEcho();
    const std::vector<Complex> carrierWhole = CancelInPieces<CarrierCanceller>(y, y.size());
    const std::vector<Complex> echoWhole = CancelInPieces<EchoCanceller>(y, y.size());
    ASSERT_FALSE(SameBits(carrierWhole, y));
    ASSERT_FALSE(SameBits(echoWhole, y));
    for (const size_t piece : {1UL, 3UL, 64UL, 511UL, 1024UL, 1025UL}) {
        EXPECT_TRUE(SameBits(CancelInPieces<CarrierCanceller>(y, piece), carrierWhole)) << piece;
        EXPECT_TRUE(SameBits(CancelInPieces<EchoCanceller>(y, piece), echoWhole)) << piece;
    }
}

}  // namespace
}  // namespace radio

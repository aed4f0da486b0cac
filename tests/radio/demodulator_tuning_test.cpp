#include <gtest/gtest.h>

#include <cmath>

#include "radio/demodulator.h"
#include "radio/round_trip.h"

namespace radio {
namespace {

// The mean squared error of receptions at 20 dB SNR, each with noise of its own, behind a black
// lead-in, as PSNR: one reception's noise moves its figure by up to a decibel either way.
double MeanPsnr(const Transmission& tx, double offsetHz) {
    constexpr unsigned kSeeds = 4;
    double squares = 0;
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        const testing_support::RoundTrip r = testing_support::RunRoundTrip(
            tx, 11025,
            {.snrDb = 20, .offsetHz = offsetHz, .seed = seed, .blackLeadInSeconds = 0.15});
        EXPECT_EQ(r.received.starts, 1) << offsetHz << " Hz, seed " << seed;
        squares += r.rmsError * r.rmsError;
    }
    return 10 * std::log10(15.0 * 15.0 / (squares / kSeeds));
}

// Off tune anywhere in the range, a picture in noise is received nearly as well as in tune: the
// sync tone, now near the channel's edge, is read as the sync it is, and the line's first
// samples come from its own pixels.
TEST(DemodulatorTuning, OffTunePicturesInNoiseKeepTheirQuality) {
    const Transmission tx = testing_support::SmoothTransmission(3, 96);
    const double centred = MeanPsnr(tx, 0);
    for (const double offset : {-300.0, -250.0, -150.0, 150.0, 250.0, 300.0}) {
        EXPECT_GT(MeanPsnr(tx, offset), centred - 0.7) << offset << " Hz";
    }
}

}  // namespace
}  // namespace radio

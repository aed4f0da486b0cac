#include <gtest/gtest.h>

#include <string>

#include "radio/demodulator.h"
#include "radio/round_trip.h"

namespace radio {
namespace {

// The signal-to-noise ratio the demodulator reports once a picture has been received, with the
// silence after it: that of white noise in a 3 kHz band, from a weak to a strong signal, in a
// mode of either line period.
TEST(DemodulatorSnr, ReadsTheRatioInAThreeKilohertzBand) {
    for (const int mode : {0, 3}) {
        const Transmission tx = testing_support::SmoothTransmission(mode, 96);
        struct Case {
            double snr;
            double tolerance;  // the noise's own scatter grows as the signal weakens
        };
        for (const Case c : {Case{5, 1.5}, Case{10, 1}, Case{20, 1}, Case{30, 1}}) {
            const testing_support::RoundTrip r =
                testing_support::RunRoundTrip(tx, 11025, {.snrDb = c.snr, .seed = 4});
            ASSERT_EQ(r.received.starts, 1) << c.snr;
            EXPECT_NEAR(r.snrDb, c.snr, c.tolerance) << "mode " << mode << " at " << c.snr << " dB";
        }
    }
}

}  // namespace
}  // namespace radio

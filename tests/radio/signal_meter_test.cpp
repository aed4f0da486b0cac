#include "radio/signal_meter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kRate = 10000;
constexpr uint8_t kSync = 0x10;

TEST(SignalMeter, LevelAgainstFullScale) {
    struct Case {
        double amplitude;
        double dbfs;
    };
    const Case cases[] = {{1.0, -3.01}, {0.1, -23.01}, {0.0, -120}};
    for (const Case& c : cases) {
        radio::SignalMeter meter(kRate);
        std::vector<float> audio(1000);
        for (std::size_t i = 0; i < audio.size(); ++i) {
            audio[i] = static_cast<float>(
                c.amplitude * std::sin(2 * M_PI * 100 * static_cast<double>(i) / kRate));
        }
        const std::vector<uint8_t> outputs(audio.size(), 0);
        meter.measure(audio.data(), outputs.data(), audio.size());
        EXPECT_NEAR(meter.levelDbfs(), c.dbfs, 0.05) << c.amplitude;
    }
}

// One full-scale sample among silence: its energy counts wherever it lies in a block of any length.
TEST(SignalMeter, LevelCountsEverySampleOfABlock) {
    struct Case {
        std::size_t length;
        std::size_t loud;
    };
    const Case cases[] = {{1, 0}, {7, 6}, {8, 7}, {13, 0}, {13, 12}, {4099, 4098}, {4099, 2050}};
    for (const Case& c : cases) {
        radio::SignalMeter meter(kRate);
        std::vector<float> audio(c.length, 0.0f);
        audio[c.loud] = -1.0f;
        const std::vector<uint8_t> outputs(audio.size(), 0);
        meter.measure(audio.data(), outputs.data(), audio.size());
        EXPECT_NEAR(meter.levelDbfs(), -10 * std::log10(static_cast<double>(c.length)), 1e-9)
            << c.length << ", loud at " << c.loud;
    }
}

// Syncs of 50 samples at the given intervals, then `after` samples without one, measured in
// blocks of the given length.
bool LockedAfter(const std::vector<int>& intervals, int after, std::size_t block) {
    radio::SignalMeter meter(kRate);
    std::vector<uint8_t> outputs;
    for (const int interval : intervals) {
        for (int i = 0; i < interval; ++i) {
            outputs.push_back(i < 50 ? kSync : 0);
        }
    }
    outputs.resize(outputs.size() + static_cast<std::size_t>(after), 0);
    const std::vector<float> audio(outputs.size(), 0.0f);
    for (std::size_t at = 0; at < outputs.size(); at += block) {
        const std::size_t count = std::min(block, outputs.size() - at);
        meter.measure(audio.data() + at, outputs.data() + at, count);
    }
    return meter.syncLocked();
}

TEST(SignalMeter, LineSyncLocksOnAnEvenPaceAndLetsGoWhenOverdue) {
    struct Case {
        std::vector<int> intervals;
        int after;
        bool locked;
        const char* why;
    };
    const Case cases[] = {
        {{1250, 1250, 1250, 1250, 1250}, 0, true, "five syncs 125 ms apart"},
        {{1250, 1252, 1249, 1251, 1250}, 0, true, "a sample's jitter"},
        {{1250, 1250, 1250}, 0, false, "too few to tell"},
        {{1250, 1250, 1250, 900, 1250}, 0, false, "a sync out of step"},
        {{1250, 1250, 1250, 1250, 1250}, 2000, false, "the syncs stopped"},
        {{200, 200, 200, 200, 200, 200}, 0, false, "faster than any line"},
    };
    // In uneven blocks, as a pipe delivers them, and in blocks shorter than a sync, so that
    // every sync goes on from one block into the next.
    for (const std::size_t block : {std::size_t{333}, std::size_t{37}}) {
        for (const Case& c : cases) {
            EXPECT_EQ(LockedAfter(c.intervals, c.after, block), c.locked)
                << c.why << ", blocks of " << block;
        }
    }
}

}  // namespace

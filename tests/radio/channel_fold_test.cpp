/*
 * Builds one block of signal and variants of it, interleaves them as the channels of a recording,
 * folds them to one channel with FoldChannels and correlates the result with the original signal.
 * The cases share one table and one loop, so a new channel layout needs only a new row. Silence is
 * tested apart, sample by sample, because correlation says nothing about it.
 */
#include "radio/channel_fold.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "radio/round_trip.h"

namespace radio {
namespace {

// How much of b is a: their correlation.
double Correlation(const std::vector<float>& a, const std::vector<float>& b) {
    // Scale cancels out but sign does not: b = 0.3a gives 1, b = -a gives -1. So a fold may change
    // the loudness, yet one that comes out inverted fails. b must be at least as long as a.
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ab += static_cast<double>(a[i]) * b[i];
        aa += static_cast<double>(a[i]) * a[i];
        bb += static_cast<double>(b[i]) * b[i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

TEST(FoldChannels, TakesTheSignalAndOnlyWhatAgreesWithIt) {
    constexpr double kRate = 11025;
    // One block, all of it signal: the start tone and the first line's video.
    const std::vector<float> sent = Modulate(testing_support::SmoothTransmission(0, 2), kRate);
    const std::vector<float> signal(sent.begin(), sent.begin() + 1024);
    // The fixed seed gives the same noise on each run.
    std::mt19937 rng(1);
    std::normal_distribution<float> gauss(0.0f, 0.5f);
    std::vector<float> noise(signal.size());
    for (float& v : noise) {
        v = gauss(rng);
    }
    std::vector<float> inverted, weak, silence(signal.size(), 0.0f), noisy;
    for (size_t i = 0; i < signal.size(); ++i) {
        inverted.push_back(-signal[i]);
        weak.push_back(0.3f * signal[i]);
        noisy.push_back(signal[i] + 0.3f * noise[i]);
    }
    struct Case {
        std::string name;
        std::vector<std::vector<float>> channels;
        double atLeast;  // correlation of the folded sound with the signal
    };
    const Case cases[] = {
        {"mono", {signal}, 1.0},
        {"the same twice", {signal, signal}, 1.0},
        {"in anti-phase", {signal, inverted}, 1.0},
        {"quieter on one side", {weak, signal}, 1.0},
        {"noise on the left", {noise, signal}, 1.0},
        {"noise on the right", {signal, noise}, 1.0},
        // Mixed in, as it agrees: two independent noisy copies would gain 3 dB.
        {"a noisy copy beside a clean one", {noisy, signal}, 0.98},
        {"silence beside it", {silence, signal}, 1.0},
        {"three: noise, the signal, inverted", {noise, signal, inverted}, 1.0},
    };
    for (const Case& c : cases) {
        const size_t channels = c.channels.size();
        std::vector<float> interleaved;
        // Frame by frame: three channels of 1024 frames make 3072 floats, while FoldChannels is
        // told 1024.
        for (size_t f = 0; f < signal.size(); ++f) {
            for (const std::vector<float>& channel : c.channels) {
                interleaved.push_back(channel[f]);
            }
        }
        std::vector<float> out(signal.size());
        FoldChannels(interleaved.data(), signal.size(), channels, out.data());
        // The slack lets a limit of 1.0 survive rounding.
        EXPECT_GE(Correlation(out, signal), c.atLeast - 1e-6) << c.name;
    }
    // Silence everywhere stays silence.
    std::vector<float> quiet(2 * signal.size(), 0.0f);
    // Filled with ones, so that samples left unwritten would fail.
    std::vector<float> out(signal.size(), 1.0f);
    FoldChannels(quiet.data(), signal.size(), 2, out.data());
    for (const float v : out) {
        ASSERT_EQ(v, 0.0f);
    }
}

}  // namespace
}  // namespace radio

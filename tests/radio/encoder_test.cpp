#include "radio/encoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "mode/mode_table.h"

namespace radio {
namespace {

// Each sent line at one level, line k at level k mod 16, the last line white.
Transmission LinesOfLevels(int mode) {
    const ModeEntry& e = kModeTable[static_cast<size_t>(mode)];
    std::vector<uint8_t> levels;
    for (int line = 0; line < e.sentLines; ++line) {
        const auto v = static_cast<uint8_t>(line + 1 == e.sentLines ? 15 : line % 16);
        levels.insert(levels.end(), e.samplesPerLine, v);
    }
    return Transmission(mode, levels);
}

// The tone's frequency from three samples of a pure sine: cos(w) = (s[n-1] + s[n+1]) / 2 s[n].
double ThreeSampleHz(const std::vector<float>& s, size_t n, double rate) {
    const double c = (s[n - 1] + s[n + 1]) / (2.0 * s[n]);
    return std::acos(std::clamp(c, -1.0, 1.0)) * rate / (2 * std::numbers::pi);
}

double MeanHz(const std::vector<float>& s, double from, double to, double rate) {
    double sum = 0;
    int count = 0;
    for (auto n = static_cast<size_t>(from * rate); n < static_cast<size_t>(to * rate); ++n) {
        if (std::abs(s[n]) > 0.5f * kEncoderAmplitude) {
            sum += ThreeSampleHz(s, n, rate);
            ++count;
        }
    }
    return sum / count;
}

class EncoderRates : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(EncoderRates, ToneFollowsTheScheduleWithoutDriftOrPhaseJumps) {
    const double rate = GetParam().first;
    const int mode = GetParam().second;
    const Transmission tx = LinesOfLevels(mode);
    const std::vector<float> s = Modulate(tx, rate);
    const double seconds = static_cast<double>(tx.duration()) / kSendUnitsPerSecond;
    ASSERT_EQ(s.size(), static_cast<size_t>(std::ceil(seconds * rate)));

    // No phase jumps: no step larger than the fastest tone can make.
    const double maxStep = kEncoderAmplitude * 2 * std::numbers::pi * kWhiteHz / rate * 1.001;
    for (size_t n = 1; n < s.size(); ++n) {
        ASSERT_LE(std::abs(s[n] - s[n - 1]), maxStep) << n;
    }
    EXPECT_NEAR(MeanHz(s, 0.002, 0.028, rate), kSyncHz, 2.0);
    const double videoOf3 = static_cast<double>(tx.videoBegin(3)) / kSendUnitsPerSecond;
    EXPECT_NEAR(MeanHz(s, videoOf3 + 0.005, videoOf3 + 0.1, rate), LevelFrequency(3), 2.0);

    // The last sync still begins on its exact time: where the white line before it drops to
    // 1200 Hz, to within the estimator's reach of two samples.
    const double lastSync =
        static_cast<double>(tx.syncBegin(tx.sentLines() - 1)) / kSendUnitsPerSecond;
    auto n = static_cast<size_t>((lastSync - 0.003) * rate);
    while (std::abs(s[n]) < 0.3f * kEncoderAmplitude || ThreeSampleHz(s, n, rate) > 1750) {
        ++n;
    }
    EXPECT_NEAR(static_cast<double>(n) / rate, lastSync, 2.5 / rate);
}

// Mode X is the longest (96 s), where any drift would show.
INSTANTIATE_TEST_SUITE_P(Rates, EncoderRates,
                         testing::Values(std::pair{8000, 5}, std::pair{11025, 5},
                                         std::pair{48000, 1}));

TEST(Modulator, StreamsInPiecesExactlyAsAtOnceAndRewinds) {
    const Transmission tx = LinesOfLevels(0);
    const std::vector<float> whole = Modulate(tx, 11025);
    Modulator m(tx, 11025);
    std::vector<float> pieces(whole.size() + 10);
    size_t at = 0;
    for (size_t piece = 1; at < whole.size(); piece = piece * 3 % 1000 + 1) {
        at += m.generate(pieces.data() + at, piece);
    }
    EXPECT_EQ(at, whole.size());
    EXPECT_EQ(m.generate(pieces.data(), 10), 0u);
    pieces.resize(at);
    EXPECT_EQ(pieces, whole);
    m.rewind();
    float first[4];
    ASSERT_EQ(m.generate(first, 4), 4u);
    EXPECT_EQ(std::vector<float>(first, first + 4),
              std::vector<float>(whole.begin(), whole.begin() + 4));
}

}  // namespace
}  // namespace radio

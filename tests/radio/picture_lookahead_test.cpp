/*
 * Runs sent pictures through encoder, channel and demodulator and checks what PictureLookahead
 * finds in the outputs: where a picture begins, its mode, its lines and whether the mode is
 * certain. The lookahead is fed in order, in blocks of any size, and finish() closes a picture
 * still open at the end. A picture may be listed before its end, once its mode is decided; ended()
 * counts those whose end has come, and settledBefore() tells up to where nothing can change. The
 * last test checks the rule for choosing a mode by itself.
 */
#include "radio/picture_lookahead.h"

#include <gtest/gtest.h>

#include <cmath>

#include "radio/round_trip.h"

namespace {

using testing_support::Channel;

constexpr double kRate = 11025;
constexpr size_t kBlock = 1024;

// The demodulator's outputs for the recordings, one after another, fed in blocks.
std::vector<radio::FoundPicture> FindPictures(const std::vector<std::vector<float>>& recordings,
                                              double rate = kRate) {
    // The recordings are joined before demodulation, so one demodulator and one lookahead run
    // across the joints, and begins count from the start of the first recording.
    std::vector<float> audio;
    for (const std::vector<float>& r : recordings) {
        audio.insert(audio.end(), r.begin(), r.end());
    }
    radio::Demodulator demodulator(rate);
    // Silence after the end pushes the last outputs out; begins are told as in the input.
    const size_t delay = demodulator.delaySamples();
    audio.resize(audio.size() + delay, 0.0f);
    std::vector<uint8_t> outputs(audio.size());
    demodulator.process(audio.data(), audio.size(), outputs.data());
    radio::PictureLookahead lookahead(rate);
    for (size_t i = 0; i < outputs.size(); i += kBlock) {
        lookahead.feed(outputs.data() + i, std::min(kBlock, outputs.size() - i));
    }
    lookahead.finish();
    std::vector<radio::FoundPicture> found = lookahead.pictures();
    for (radio::FoundPicture& f : found) {
        // Outputs lag the input by the delay, so it is taken off to give a place in the audio. The
        // begin is unsigned: with a begin of 30 and a delay of 100, the minimum makes it 0 where a
        // plain subtraction would wrap to a huge number.
        f.begin -= std::min<uint64_t>(f.begin, delay);
    }
    return found;
}

std::vector<float> Recording(int mode, int lines, const Channel& channel = {}) {
    return testing_support::Receive(testing_support::SmoothTransmission(mode, lines), kRate,
                                    channel);
}

// The mode number is the index in the table: 0 to 5 are L, M, H, C, K and X. L and C have lines of
// 0.0625 s, the other four lines of 0.125 s.
int SentLines(int mode) {
    return kModeTable[static_cast<size_t>(mode)].sentLines;
}

TEST(PictureLookahead, FindsEveryModeFromItsLinePeriodAndLinesSent) {
    struct Case {
        const char* name;
        int mode;
        Channel channel;
    };
    // A channel's values are, in order, the SNR in dB, the offset in Hz, the sender's speed error
    // as a fraction and the seed of the noise. At 200 dB there is practically no noise, so that
    // offset or speed error is tested alone.
    const Case cases[] = {
        {"L clean", 0, {}},
        {"M clean", 1, {}},
        {"H clean", 2, {}},
        {"C at 10 dB SNR", 3, {10, 0, 0, 7}},
        {"K 100 Hz off tune", 4, {200, 100, 0, 1}},
        {"X from a sender 0.5 % fast", 5, {200, 0, 0.005, 1}},
        {"X from a sender 0.5 % slow", 5, {30, 0, -0.005, 2}},
    };
    for (const Case& c : cases) {
        const auto found = FindPictures({Recording(c.mode, SentLines(c.mode), c.channel)});
        ASSERT_EQ(found.size(), 1u) << c.name;
        EXPECT_EQ(found[0].mode, c.mode) << c.name;
        EXPECT_TRUE(found[0].certain) << c.name;
        // Four lines of slack cannot hide a wrong mode: modes with the same line period differ by
        // at least 128 lines.
        EXPECT_NEAR(found[0].lines, SentLines(c.mode), 4) << c.name;
        // The start tone begins after the lead-in.
        const double begin = static_cast<double>(found[0].begin) / kRate;
        EXPECT_GT(begin, testing_support::kLeadInSeconds - 0.01) << c.name;
        EXPECT_LT(begin, testing_support::kLeadInSeconds + 0.01) << c.name;
    }
}

TEST(PictureLookahead, PicturesInARowWithNoiseBetweenEachGetTheirOwnMode) {
    // Short and long line periods alternate here, so a period carried over from the picture before
    // would give the wrong mode.
    const auto found = FindPictures({Recording(0, 128), Recording(5, 768, {15, 0, 0, 3}),
                                     Recording(3, 384), Recording(1, 128, {12, 0, 0, 4})});
    ASSERT_EQ(found.size(), 4u);
    const int modes[] = {0, 5, 3, 1};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(found[i].mode, modes[i]) << i;
        if (i > 0) {
            EXPECT_GT(found[i].begin, found[i - 1].begin);
        }
    }
}

TEST(PictureLookahead, APictureBrokenOffKeepsItsLinePeriodAndCountsWhatCame) {
    struct Case {
        int mode;
        int lines;
        int expectedMode;
        bool certain;
    };
    // The modes of one line period send lines alike: a picture broken off is taken as the
    // shortest that holds it, and is certain only where no longer mode would hold it too.
    const Case cases[] = {{0, 60, 0, false},  {3, 200, 3, true},  {1, 64, 1, false},
                          {5, 300, 4, false}, {2, 200, 2, false}, {5, 500, 5, true}};
    // X broken off after 300 lines comes out as K: H holds only 256, K holds 384, and X would hold
    // them too, so it is not certain. After 500 lines X alone is left. C after 200 is certain
    // because L ends at 128 and no mode with short lines is longer than C.
    for (const Case& c : cases) {
        const auto found = FindPictures({Recording(c.mode, c.lines)});
        ASSERT_EQ(found.size(), 1u) << c.mode;
        EXPECT_EQ(found[0].mode, c.expectedMode) << c.mode << " " << c.lines;
        EXPECT_EQ(found[0].certain, c.certain) << c.mode << " " << c.lines;
        EXPECT_NEAR(found[0].lines, c.lines, 1) << c.mode;
    }
}

TEST(PictureLookahead, APictureIsDecidedBeforeItsEndOnceNoShorterModeHoldsItsLines) {
    struct Case {
        int mode;
        double fedSeconds;  // of the picture, before its end
        bool decided;
    };
    // C after 140 of its 384 lines, X after 400 of 768: nothing shorter of their line period
    // holds that many. K and L can only be told at their end.
    const Case cases[] = {{3, 140 * 0.0625, true},
                          {5, 400 * 0.125, true},
                          {4, 300 * 0.125, false},
                          {0, 100 * 0.0625, false}};
    // An early decision also needs that no longer mode is left. K after 300 lines is past H's 256
    // but could still become X, and L after 100 could become C, so both wait for their end.
    for (const Case& c : cases) {
        const std::vector<float> audio = Recording(c.mode, SentLines(c.mode));
        radio::Demodulator demodulator(kRate);
        std::vector<uint8_t> outputs(audio.size());
        demodulator.process(audio.data(), audio.size(), outputs.data());
        radio::PictureLookahead lookahead(kRate);
        // The delay is added because the outputs run behind the audio: without it, fewer of the
        // picture's lines would have been fed than the case says. For C, 140 lines are 8.75 s.
        const auto fed =
            static_cast<size_t>((testing_support::kLeadInSeconds + c.fedSeconds) * kRate +
                                static_cast<double>(demodulator.delaySamples()));
        lookahead.feed(outputs.data(), fed);
        // A decided picture is listed while it is still being received, so the size of pictures()
        // and ended() differ here; they agree again after finish().
        ASSERT_EQ(lookahead.pictures().size(), c.decided ? 1u : 0u) << c.mode;
        EXPECT_EQ(lookahead.ended(), 0u) << c.mode;
        if (c.decided) {
            EXPECT_EQ(lookahead.pictures()[0].mode, c.mode);
            EXPECT_GT(lookahead.settledBefore(), lookahead.pictures()[0].begin)
                << "what follows its start is settled while it comes";
        }
        // Its end brings its lines and measures; the mode stays.
        lookahead.feed(outputs.data() + fed, outputs.size() - fed);
        lookahead.finish();
        ASSERT_EQ(lookahead.pictures().size(), 1u) << c.mode;
        EXPECT_EQ(lookahead.ended(), 1u);
        EXPECT_EQ(lookahead.pictures()[0].mode, c.mode);
        EXPECT_NEAR(lookahead.pictures()[0].lines, SentLines(c.mode), 4) << c.mode;
    }
}

TEST(PictureLookahead, HowTheOutputsAreCutChangesNothing) {
    // Noise between pictures, and a picture broken off by the next start.
    std::vector<float> audio = Recording(0, 128, {12, 0, 0, 4});
    const std::vector<float> broken = Recording(3, 200, {15, 0, 0, 5});
    const std::vector<float> last = Recording(1, 128, {20, 0, 0, 6});
    audio.insert(audio.end(), broken.begin(), broken.end());
    audio.insert(audio.end(), last.begin(), last.end());
    radio::Demodulator demodulator(kRate);
    // The audio is demodulated once and only the outputs are cut, so a difference between two runs
    // can come from the lookahead alone.
    std::vector<uint8_t> outputs(audio.size());
    demodulator.process(audio.data(), audio.size(), outputs.data());
    const auto found = [&](size_t piece) {
        radio::PictureLookahead lookahead(kRate);
        for (size_t i = 0; i < outputs.size(); i += piece) {
            lookahead.feed(outputs.data() + i, std::min(piece, outputs.size() - i));
        }
        lookahead.finish();
        return lookahead.pictures();
    };
    const std::vector<radio::FoundPicture> whole = found(outputs.size());
    ASSERT_EQ(whole.size(), 3u);
    // Pieces of one output put a cut at every possible place, inside sync pulses and start tones
    // too. The results must be equal to the sample, with no tolerance.
    for (const size_t piece : {size_t{1}, size_t{7}, size_t{4096}}) {
        const std::vector<radio::FoundPicture> cut = found(piece);
        ASSERT_EQ(cut.size(), whole.size()) << piece;
        for (size_t p = 0; p < whole.size(); ++p) {
            EXPECT_EQ(cut[p].begin, whole[p].begin) << piece;
            EXPECT_EQ(cut[p].mode, whole[p].mode) << piece;
            EXPECT_EQ(cut[p].lines, whole[p].lines) << piece;
        }
    }
}

TEST(PictureLookahead, NoiseAndSilenceHoldNoPicture) {
    // Twenty seconds of noise, the same on each run because the seed is fixed. One second of
    // silence follows, so the step from noise to silence must not pass for a picture either.
    std::vector<float> noise(static_cast<size_t>(20 * kRate));
    std::mt19937 rng(5);
    std::normal_distribution<float> gauss(0.0f, 0.3f);
    for (float& v : noise) {
        v = gauss(rng);
    }
    EXPECT_TRUE(FindPictures({noise, std::vector<float>(static_cast<size_t>(kRate))}).empty());
}

TEST(PictureLookahead, NothingBeyondAnOpenPictureIsSettledUntilItIsDecided) {
    const std::vector<float> audio = Recording(1, 128);
    radio::Demodulator demodulator(kRate);
    std::vector<uint8_t> outputs(audio.size());
    demodulator.process(audio.data(), audio.size(), outputs.data());
    radio::PictureLookahead lookahead(kRate);
    // Half of the outputs is about 64 of M's 128 long lines. H, K and X could still hold these, so
    // no mode can be named yet.
    const auto half = outputs.size() / 2;
    lookahead.feed(outputs.data(), half);
    EXPECT_TRUE(lookahead.pictures().empty());
    EXPECT_LT(lookahead.settledBefore(),
              static_cast<uint64_t>(0.25 * kRate) + demodulator.delaySamples())
        << "the open picture's start holds it back";
    lookahead.feed(outputs.data() + half, outputs.size() - half);
    lookahead.finish();
    ASSERT_EQ(lookahead.pictures().size(), 1u);
    // After finish() no output can follow, so everything is settled and the limit is the largest
    // value there is.
    EXPECT_EQ(lookahead.settledBefore(), UINT64_MAX);
}

TEST(PictureLookahead, ModeForLinesTakesTheShortestPictureThatHoldsThem) {
    struct Case {
        bool shortLines;
        int lines;
        int mode;
        bool certain;  // the lines reach its end, or no longer mode holds them
    };
    // A few lines more or less than a mode sends still count as its end: 125 is certainly L and
    // 131 certainly M, but 123 is uncertain and 133 already needs H. A count beyond the longest
    // mode, such as 900 short lines, stays with that mode, and 3 lines are too few for any, which
    // gives -1.
    const Case cases[] = {
        {true, 128, 0, true},  {true, 125, 0, true},   {true, 123, 0, false},
        {true, 140, 3, true},  {true, 384, 3, true},   {true, 900, 3, true},
        {false, 128, 1, true}, {false, 131, 1, true},  {false, 133, 2, false},
        {false, 256, 2, true}, {false, 300, 4, false}, {false, 384, 4, true},
        {false, 500, 5, true}, {false, 768, 5, true},  {false, 3, -1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(radio::ModeForLines(c.shortLines, c.lines), c.mode)
            << c.shortLines << " " << c.lines;
        EXPECT_EQ(radio::ModeCertain(c.shortLines, c.lines), c.certain)
            << c.shortLines << " " << c.lines;
    }
}

}  // namespace

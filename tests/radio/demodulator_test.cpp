#include "radio/demodulator.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mode/mode_table.h"
#include "radio/round_trip.h"
#include "radio/speech_like.h"

namespace radio {
namespace {

using testing_support::Channel;
using testing_support::RoundTrip;

struct RoundTripCase {
    std::string name;
    Channel channel;
    double rate;
    double minRms;  // where noise was added, a result better than this would be suspicious
    double maxRms;
    double offsetTolerance = 3;  // Hz
};

class DemodulatorRoundTrip : public ::testing::TestWithParam<std::tuple<int, RoundTripCase>> {};

// 48 sent lines of each mode: the mode's whole timing, a fraction of its length.
TEST_P(DemodulatorRoundTrip, CapturesThePictureWithinItsBand) {
    const auto& [mode, c] = GetParam();
    const Transmission tx = testing_support::SmoothTransmission(mode, 48);
    const RoundTrip r = testing_support::RunRoundTrip(tx, c.rate, c.channel);
    ASSERT_EQ(r.reference.starts, 1);
    EXPECT_EQ(r.received.starts, 1);
    // The picture starts on the same tick as with an ideal demodulator, or one next to it.
    EXPECT_NEAR(static_cast<double>(r.received.lastStartTick),
                static_cast<double>(r.reference.lastStartTick), 1.0);
    // Every sent line fills the same buffer at the same time as with an ideal demodulator.
    for (size_t line = 0; line < static_cast<size_t>(tx.sentLines()); ++line) {
        const auto middle = static_cast<size_t>(tx.samplesPerLine() / 2);
        const auto got = static_cast<double>(r.received.storedAt[line][middle]);
        const auto want = static_cast<double>(r.reference.storedAt[line][middle]);
        ASSERT_NEAR(got, want, 2.0) << "line " << line << " slipped";
    }
    EXPECT_LE(r.rmsError, c.maxRms);
    EXPECT_GE(r.rmsError, c.minRms);
    // A fast sender clock plays every tone lower.
    EXPECT_NEAR(r.offsetHz, c.channel.offsetHz - kSyncHz * c.channel.rateError, c.offsetTolerance);
}

const RoundTripCase kCases[] = {
    {"clean", {}, 11025, 0.0, 0.6},
    {"noise", {.snrDb = 10}, 11025, 0.45, 1.3, 25},
    {"offsetUp", {.offsetHz = 100}, 11025, 0.0, 0.6},
    {"offsetDown", {.offsetHz = -100}, 11025, 0.0, 0.6},
    {"fastClock", {.rateError = 0.005}, 11025, 0.0, 0.7},
    {"slowClock", {.rateError = -0.005}, 11025, 0.0, 0.7},
    {"rate8000", {}, 8000, 0.0, 0.6},
    {"rate48000", {}, 48000, 0.0, 0.6},
};

INSTANTIATE_TEST_SUITE_P(
    AllModes, DemodulatorRoundTrip,
    ::testing::Combine(::testing::Range(0, kModeCount), ::testing::ValuesIn(kCases)),
    [](const auto& param) {
        return std::string(1, kModeKeys[static_cast<size_t>(std::get<0>(param.param))]) + "_" +
               std::get<1>(param.param).name;
    });

}  // namespace
}  // namespace radio

namespace radio {
namespace {

// The outputs for the audio and for the silence after it that flushes the demodulator's delay.
std::vector<uint8_t> Demodulate(std::vector<float> audio, double rate, size_t* delay) {
    Demodulator d(rate);
    *delay = d.delaySamples();
    audio.resize(audio.size() + *delay + static_cast<size_t>(rate / 10), 0.0f);
    std::vector<uint8_t> out(audio.size());
    d.process(audio.data(), audio.size(), out.data());
    return out;
}

// Where an output first changes at or after the sample `from`, in seconds of the transmission.
double EdgeAfter(const std::vector<uint8_t>& out, size_t from, size_t delay, double rate,
                 bool (*changed)(DemodulatorOutputs, DemodulatorOutputs)) {
    for (size_t n = std::max<size_t>(from, 1); n < out.size(); ++n) {
        if (changed(UnpackOutputs(out[n - 1]), UnpackOutputs(out[n]))) {
            return (static_cast<double>(n) - static_cast<double>(delay)) / rate;
        }
    }
    return -1;
}

class DemodulatorTiming : public ::testing::TestWithParam<double> {};

// The three outputs change where the tone does, after one and the same delay: line syncs come on
// at their sync, the start goes off where the start tone ends, the level steps where the pixel
// does, whatever the levels beside the edge.
TEST_P(DemodulatorTiming, AllThreeOutputsHaveTheSameDelay) {
    const double rate = GetParam();
    // Each line: its first half at one level, its second half at another, alternating between
    // lines, so that syncs follow both black and white.
    std::vector<uint8_t> levels;
    for (int line = 0; line < 8; ++line) {
        for (int pixel = 0; pixel < 128; ++pixel) {
            levels.push_back(static_cast<uint8_t>((pixel < 64) == (line % 2 == 0) ? 15 : 2));
        }
    }
    const Transmission tx(0, levels);
    const std::vector<float> audio = Modulate(tx, rate);
    size_t delay = 0;
    const std::vector<uint8_t> out = Demodulate(audio, rate, &delay);
    const auto seconds = [](SendTime t) { return static_cast<double>(t) / kSendUnitsPerSecond; };
    const auto sample = [&](double s) { return static_cast<size_t>(s * rate) + delay; };
    // Decisions come at 5 to 8 kHz: within one of their steps, a third of a capture tick.
    constexpr double kTolerance = 0.00015;

    const double startOff =
        EdgeAfter(out, sample(0.02), delay, rate,
                  [](DemodulatorOutputs a, DemodulatorOutputs b) { return a.start && !b.start; });
    EXPECT_NEAR(startOff, seconds(kStartToneUnits), kTolerance);
    for (int line = 1; line < 8; ++line) {
        const double sync = seconds(tx.syncBegin(line));
        EXPECT_NEAR(
            EdgeAfter(out, sample(sync - 0.002), delay, rate,
                      [](DemodulatorOutputs a, DemodulatorOutputs b) { return !a.sync && b.sync; }),
            sync, kTolerance)
            << "sync of line " << line;
        // The level passes the middle of its step where the pixels change.
        const double step = seconds(tx.pixelBegin(line, 64));
        const bool rising = line % 2 == 1;
        const double middle = EdgeAfter(
            out, sample(step - 0.002), delay, rate,
            rising ? [](DemodulatorOutputs a,
                        DemodulatorOutputs b) { return a.level < 9 && b.level >= 9; }
                   : [](DemodulatorOutputs a, DemodulatorOutputs b) {
                         return a.level >= 9 && b.level < 9;
                     });
        EXPECT_NEAR(middle, step, kTolerance) << "level step of line " << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, DemodulatorTiming,
                         ::testing::Values(8000.0, 11025.0, 22050.0, 48000.0));

// Tones at the sync frequency of several lengths, between mid grey and the lines of a picture:
// only a whole start tone with a picture after it raises start, and holds it for the 31 capture
// ticks and more that the receiver needs.
TEST(Demodulator, OnlyAStartToneFollowedByAPictureRaisesStart) {
    struct Case {
        double seconds;
        bool lines;  // the picture's lines follow the tone
        bool start;
    };
    const double rate = 11025;
    const Transmission picture = testing_support::SmoothTransmission(0, 6);
    const std::vector<float> sent = Modulate(picture, rate);
    const auto toneEnd =
        static_cast<size_t>(static_cast<double>(kStartToneUnits) / kSendUnitsPerSecond * rate);
    for (const Case c :
         {Case{0.005, true, false}, Case{0.020, true, false}, Case{0.030, true, true},
          Case{0.030, false, false}, Case{0.060, true, false}, Case{2.0, true, false}}) {
        std::vector<float> audio(static_cast<size_t>(rate * 0.2), 0.0f);
        const auto tone = [&](double hz, double seconds) {
            for (size_t n = 0; n < static_cast<size_t>(seconds * rate); ++n) {
                audio.push_back(kEncoderAmplitude *
                                static_cast<float>(std::sin(2 * std::numbers::pi * hz *
                                                            static_cast<double>(n) / rate)));
            }
        };
        tone(LevelFrequency(7), 0.1);
        tone(kSyncHz, c.seconds);
        if (c.lines) {
            audio.insert(audio.end(), sent.begin() + static_cast<long>(toneEnd), sent.end());
        } else {
            tone(LevelFrequency(7), 0.5);
        }
        size_t delay = 0;
        size_t sync = 0;
        size_t start = 0;
        for (const uint8_t o : Demodulate(audio, rate, &delay)) {
            sync += UnpackOutputs(o).sync;
            start += UnpackOutputs(o).start;
        }
        const double startTicks =
            static_cast<double>(start) / rate * pc::kTimerInputHz / kCaptureTickCycles;
        EXPECT_GT(sync, 0u) << c.seconds;
        EXPECT_EQ(start > 0, c.start) << c.seconds << (c.lines ? " with lines" : " alone");
        if (c.start) {
            EXPECT_GE(startTicks, 31) << c.seconds;
            EXPECT_LE(startTicks, 50) << c.seconds;
        }
    }
}

TEST(Demodulator, NoiseAloneForAMinuteNeverRaisesStart) {
    for (const double rate : {8000.0, 22050.0}) {
        for (const double sigma : {0.5, 0.01}) {
            Demodulator d(rate);
            std::mt19937 rng(7);
            std::normal_distribution<float> noise(0.0f, static_cast<float>(sigma));
            std::vector<float> block(4096);
            std::vector<uint8_t> out(block.size());
            size_t starts = 0;
            for (size_t done = 0; done < static_cast<size_t>(60 * rate); done += block.size()) {
                for (float& v : block) {
                    v = noise(rng);
                }
                d.process(block.data(), block.size(), out.data());
                for (const uint8_t o : out) {
                    starts += UnpackOutputs(o).start;
                }
            }
            EXPECT_EQ(starts, 0u) << rate << " Hz, sigma " << sigma;
        }
    }
}

TEST(Demodulator, SilenceGivesNeitherSyncNorStart) {
    std::vector<float> silence(20000, 0.0f);
    size_t delay = 0;
    for (const uint8_t o : Demodulate(silence, 11025, &delay)) {
        ASSERT_EQ(UnpackOutputs(o).sync + UnpackOutputs(o).start, 0);
    }
    EXPECT_THROW(Demodulator(7999), std::invalid_argument);
}

// Behind a black lead-in, which at 300 Hz low lies where a centred start tone would.
TEST(Demodulator, CorrectsTuningOffsetsToTheEdgeOfItsRange) {
    for (const double offset : {-300.0, 300.0}) {
        const Transmission tx = testing_support::SmoothTransmission(0, 24);
        const testing_support::RoundTrip r = testing_support::RunRoundTrip(
            tx, 11025, {.offsetHz = offset, .blackLeadInSeconds = 0.15});
        EXPECT_EQ(r.received.starts, 1) << offset;
        EXPECT_NEAR(static_cast<double>(r.received.lastStartTick),
                    static_cast<double>(r.reference.lastStartTick), 1.0)
            << offset;
        EXPECT_NEAR(r.offsetHz, offset, 3) << offset;
        EXPECT_LT(r.rmsError, 0.6) << offset;
    }
}

// The outputs do not depend on how the input is cut into calls: in one piece, in single samples
// and in pieces of any length give the same, at rates with and without much decimation, for
// pictures whose start tones (found a block at a time) fall anywhere in a piece.
TEST(Demodulator, GivesTheSameOutputsHoweverTheInputIsCut) {
    const Transmission tx = testing_support::SmoothTransmission(0, 12);
    for (const double rate : {8000.0, 11025.0, 48000.0}) {
        std::vector<float> audio;
        for (const unsigned seed : {1u, 2u, 3u}) {
            const std::vector<float> part = testing_support::Receive(
                tx, rate, {.snrDb = 8, .offsetHz = 40.0 * seed, .seed = seed});
            audio.insert(audio.end(), part.begin(), part.end());
        }
        Demodulator whole(rate);
        std::vector<uint8_t> once(audio.size());
        whole.process(audio.data(), audio.size(), once.data());
        int starts = 0;
        for (size_t n = 1; n < once.size(); ++n) {
            starts += UnpackOutputs(once[n]).start > UnpackOutputs(once[n - 1]).start ? 1 : 0;
        }
        ASSERT_EQ(starts, 3) << rate;
        for (const size_t longest : {size_t{1}, size_t{97}, size_t{5000}}) {
            Demodulator cut(rate);
            std::vector<uint8_t> pieces(audio.size());
            std::mt19937 rng(static_cast<unsigned>(longest));
            std::uniform_int_distribution<size_t> length(1, longest);
            for (size_t at = 0; at < audio.size();) {
                const size_t n = std::min(length(rng), audio.size() - at);
                cut.process(audio.data() + at, n, pieces.data() + at);
                at += n;
            }
            EXPECT_EQ(pieces, once) << rate << " Hz, pieces up to " << longest;
            EXPECT_EQ(cut.tuningOffsetHz(), whole.tuningOffsetHz()) << rate;
        }
    }
}

// Rising edges of start in the outputs for some audio, each with the tuning offset measured
// when it went off.
struct Starts {
    std::vector<double> offsets;
};

Starts StartsIn(std::vector<float> audio, double rate) {
    Demodulator d(rate);
    audio.resize(audio.size() + d.delaySamples(), 0.0f);
    std::vector<uint8_t> out(audio.size());
    Starts starts;
    bool last = false;
    // Block by block, so that the offset can be read as each start ends.
    constexpr size_t kBlock = 256;
    for (size_t at = 0; at < audio.size(); at += kBlock) {
        const size_t n = std::min(kBlock, audio.size() - at);
        d.process(audio.data() + at, n, out.data() + at);
        for (size_t i = at; i < at + n; ++i) {
            const bool start = UnpackOutputs(out[i]).start != 0;
            if (last && !start) {
                starts.offsets.push_back(d.tuningOffsetHz());
            }
            last = start;
        }
    }
    return starts;
}

// Pictures one after another, each at its own tuning, with whatever came before them: a start
// after a start at another offset, and after sound that looks like a start tone, is still heard.
TEST(Demodulator, EveryStartToneIsJudgedOnItsOwn) {
    const double rate = 11025;
    const Transmission tx = testing_support::SmoothTransmission(0, 20);
    const auto picture = [&](double offset) {
        return testing_support::Receive(tx, rate, {.offsetHz = offset});
    };
    struct Case {
        const char* name;
        std::vector<std::vector<float>> parts;
        std::vector<double> offsets;  // of the pictures that must start
    };
    const Case cases[] = {
        {"-100 then +100 Hz",
         {picture(-100), picture(100), picture(100), picture(100)},
         {-100, 100, 100, 100}},
        {"+250 then -250 Hz", {picture(250), picture(-250)}, {250, -250}},
        {"speech, then two pictures",
         {testing_support::SpeechLike(2.5, rate, 3), picture(0), picture(0)},
         {0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<float> audio;
        for (const std::vector<float>& part : c.parts) {
            audio.insert(audio.end(), part.begin(), part.end());
        }
        const Starts starts = StartsIn(audio, rate);
        ASSERT_EQ(starts.offsets.size(), c.offsets.size()) << c.name;
        for (size_t i = 0; i < c.offsets.size(); ++i) {
            EXPECT_NEAR(starts.offsets[i], c.offsets[i], 5) << c.name << ", picture " << i;
        }
    }
}

// Speech-like sound, alone and with noise, for minutes: a voice's steady harmonics and formants
// in the start tone's band never pass for a picture.
TEST(Demodulator, SpeechLikeSoundNeverRaisesStart) {
    const double rate = 11025;
    std::vector<float> speech = testing_support::SpeechLike(180, rate, 1);
    EXPECT_EQ(StartsIn(speech, rate).offsets.size(), 0u) << "speech";
    std::mt19937 rng(2);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    for (float& v : speech) {
        v += noise(rng);
    }
    EXPECT_EQ(StartsIn(speech, rate).offsets.size(), 0u) << "speech with noise";
}

// When the signal stops dead, sync goes off within 10 ms of its end, whatever it was.
TEST(Demodulator, SyncDropsWithinTenMillisecondsOfTheSignalsEnd) {
    const double rate = 11025;
    struct Case {
        double hz;
        double seconds;
    };
    for (const Case c : {Case{kSyncHz, 0.2}, Case{kSyncHz, 0.03}, Case{1100, 2.0}}) {
        std::vector<float> audio(static_cast<size_t>(0.1 * rate), 0.0f);
        for (size_t n = 0; n < static_cast<size_t>(c.seconds * rate); ++n) {
            audio.push_back(kEncoderAmplitude *
                            static_cast<float>(std::sin(2 * std::numbers::pi * c.hz *
                                                        static_cast<double>(n) / rate)));
        }
        const size_t end = audio.size();
        audio.resize(end + static_cast<size_t>(rate), 0.0f);
        size_t delay = 0;
        const std::vector<uint8_t> out = Demodulate(audio, rate, &delay);
        size_t lastSync = 0;
        for (size_t n = 0; n < out.size(); ++n) {
            lastSync = UnpackOutputs(out[n]).sync ? n : lastSync;
        }
        ASSERT_GT(lastSync, delay) << c.hz << " Hz for " << c.seconds << " s: sync at all";
        EXPECT_LE(static_cast<double>(lastSync - delay) / rate,
                  static_cast<double>(end) / rate + 0.010)
            << c.hz << " Hz for " << c.seconds << " s";
    }
}

// A recording made far too quietly still gives the picture, down to tones a few steps of a
// 16-bit sample high; the squelch goes by how clean the tone is, not how loud.
TEST(Demodulator, QuietRecordingsDownToTheFloorOfSixteenBitSamplesStart) {
    const double rate = 11025;
    const Transmission tx = testing_support::SmoothTransmission(0, 24);
    for (const double dbfs : {-40.0, -72.0, -80.0}) {
        std::vector<float> audio = testing_support::Receive(tx, rate, {});
        const double gain = std::pow(10.0, dbfs / 20) / kEncoderAmplitude;
        for (float& v : audio) {
            v = static_cast<float>(std::round(v * gain * 32767) / 32767);
        }
        const Starts starts = StartsIn(audio, rate);
        EXPECT_EQ(starts.offsets.size(), 1u) << dbfs << " dBFS";
    }
}

TEST(PackedOutputs, RoundTrip) {
    for (int v = 0; v < 64; ++v) {
        const auto packed = static_cast<uint8_t>(v);
        EXPECT_EQ(PackOutputs(UnpackOutputs(packed)), packed);
    }
}

}  // namespace
}  // namespace radio

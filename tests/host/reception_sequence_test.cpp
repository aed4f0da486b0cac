// Recordings of several pictures through the whole receiver: each picture is received, whatever
// came before it, and nothing else is.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "radio/round_trip.h"
#include "radio/speech_like.h"
#include "radio/wav_writer.h"
#include "support/receiver_run.h"

namespace {

// Samples per second of the generated audio and of the WAV file. It must stay a whole number,
// because the file is written with it cast to int.
constexpr double kRate = 11025;

using testing_support::Channel;

// One stretch of a recording. A picture uses the whole channel, speech only its seed, and a burst
// none of it.
struct Part {
    enum Kind { Picture, Speech, Burst } kind;
    Channel channel;
};

// Joins the parts end to end with no gap added. All pictures come from the same transmission, so
// they differ only by their channel.
std::vector<float> Recording(const std::vector<Part>& parts) {
    const radio::Transmission tx = testing_support::SmoothTransmission(0, 24);
    std::vector<float> audio;
    for (const Part& part : parts) {
        std::vector<float> piece;
        switch (part.kind) {
            case Part::Picture:
                piece = testing_support::Receive(tx, kRate, part.channel);
                break;
            case Part::Speech:
                piece = testing_support::SpeechLike(2.5, kRate, part.channel.seed);
                break;
            case Part::Burst:
                // A burst at the sync frequency, then 50 ms of digital silence.
                for (size_t n = 0; n < static_cast<size_t>(0.2 * kRate); ++n) {
                    piece.push_back(
                        radio::kEncoderAmplitude *
                        static_cast<float>(std::sin(2 * std::numbers::pi * radio::kSyncHz *
                                                    static_cast<double>(n) / kRate)));
                }
                // Grows the piece behind the burst: 0.2 s gives 2205 samples, and 0.05 s adds 551
                // zeros, the fraction of 551.25 being cut.
                piece.resize(piece.size() + static_cast<size_t>(0.05 * kRate), 0.0f);
                break;
        }
        audio.insert(audio.end(), piece.begin(), piece.end());
    }
    return audio;
}

// Plays the parts to a receiver of its own and counts the files it leaves. Names are not looked
// at, so a picture saved as partial counts as well.
size_t PicturesSaved(const std::vector<Part>& parts) {
    testing_support::ReceiverRun run(testing_support::Configuration{});
    const std::filesystem::path wav = run.directory() / "in.wav";
    radio::WriteWav16(wav.string(), Recording(parts), static_cast<int>(kRate));
    const std::filesystem::path saved = run.directory() / "saved";
    std::filesystem::create_directories(saved);
    // The script has no r, so the receiver has to find each picture's start by itself. The check
    // is an EXPECT because an ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(run.Run("wav:" + wav.string(), "{Enter} @end q", saved.string()), 0);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(saved)) {
        files += entry.is_regular_file() ? 1 : 0;
    }
    return files;
}

// The counts must match exactly, so a missed picture fails as much as one begun by speech or a
// burst. The offsets jump between pictures, by 200 Hz in the first case and 600 Hz in the last, so
// a tuning kept from the picture before would be far off.
TEST(ReceptionSequence, EveryPictureIsReceivedWhateverCameBefore) {
    struct Case {
        const char* name;
        std::vector<Part> parts;
        size_t pictures;
    };
    const Case cases[] = {
        {"-100 Hz, then three at +100 Hz",
         {{Part::Picture, {.offsetHz = -100}},
          {Part::Picture, {.offsetHz = 100}},
          {Part::Picture, {.offsetHz = 100}},
          {Part::Picture, {.offsetHz = 100}}},
         4},
        {"speech, then two pictures",
         {{Part::Speech, {.seed = 4}}, {Part::Picture, {}}, {Part::Picture, {}}},
         2},
        {"a burst cut off into silence, then a picture",
         {{Part::Burst, {}}, {Part::Picture, {.offsetHz = 50}}},
         1},
        {"300 Hz low, then 300 Hz high, each behind black",
         {{Part::Picture, {.offsetHz = -300, .blackLeadInSeconds = 0.15}},
          {Part::Picture, {.offsetHz = 300, .blackLeadInSeconds = 0.15}}},
         2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PicturesSaved(c.parts), c.pictures) << c.name;
    }
}

}  // namespace

// The sound card's capture, through SDL's disk audio driver, which records from a file.
#include "radio/sound_card_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

#include "radio/input_error.h"
#include "radio/open_source.h"

namespace {

class SoundCard : public testing::Test {
protected:
    void SetUp() override {
        file_ = std::filesystem::temp_directory_path() /
                ("sstv-card-" + std::to_string(getpid()) + ".raw");
        // A 1000 Hz tone at the rate the input asks for.
        for (int i = 0; i < 22050; ++i) {
            tone_.push_back(
                static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 1000.0 * i / 22050.0)));
        }
        std::ofstream(file_, std::ios::binary)
            .write(reinterpret_cast<const char*>(tone_.data()),
                   static_cast<std::streamsize>(tone_.size() * sizeof(float)));
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILEIN", file_.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
    }
    void TearDown() override {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILEIN");
        unsetenv("SDL_DISKAUDIODELAY");
        std::filesystem::remove(file_);
    }
    std::filesystem::path file_;
    std::vector<float> tone_;
};

TEST_F(SoundCard, DeliversWhatTheCardRecords) {
    auto input = radio::OpenSoundCard("");
    EXPECT_EQ(input->sampleRate(), 22050);
    EXPECT_FALSE(input->length().has_value()) << "a sound card is live";
    std::vector<float> got;
    std::vector<float> block(1000);
    while (got.size() < 4000) {
        const std::size_t n = input->read(block.data(), block.size());
        ASSERT_GT(n, 0u);
        got.insert(got.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
    }
    for (std::size_t i = 0; i < 4000; ++i) {
        ASSERT_NEAR(got[i], tone_[i], 1e-6) << i;
    }
}

TEST_F(SoundCard, NeedsRealTimeAndAnExistingDevice) {
    radio::SourceOptions virtualTime;
    EXPECT_THROW(radio::OpenSource("audio", virtualTime), radio::InputError);
    EXPECT_THROW(radio::OpenSoundCard("no such card"), radio::InputError);
}

}  // namespace

#pragma once
// What the SDL module offers the program for sound cards, under one symbol of C linkage.
#include <memory>
#include <string>
#include <vector>

#include "radio/audio_input.h"

namespace radio {

struct SoundCardEntry {
    std::vector<std::string> (*names)();
    std::unique_ptr<AudioInput> (*open)(const std::string& deviceName);
};

constexpr const char* kSoundCardEntrySymbol = "sstv_sound_card_entry";

}  // namespace radio

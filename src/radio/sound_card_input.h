#pragma once
// audio[:DEVICE]: a sound card's capture through SDL, as a live input.
#include <memory>
#include <string>

#include "radio/audio_input.h"

namespace radio {

// The named capture device, or the default one for an empty name; throws InputError when there
// is none to open.
std::unique_ptr<AudioInput> OpenSoundCard(const std::string& deviceName);

}  // namespace radio

#pragma once
// audio[:DEVICE]: a sound card's capture through SDL, as a live input.
#include <memory>
#include <string>
#include <vector>

#include "radio/audio_input.h"

namespace radio {

// The capture devices, by the names that OpenSoundCard accepts; throws InputError when there is
// no sound system.
std::vector<std::string> SoundCardNames();

// The device that a name means among names: the one of exactly that name, else the only one that
// begins with it. Throws InputError naming the real ones when none or several fit.
std::string ChooseSoundCard(const std::string& name, const std::vector<std::string>& names);

// The named capture device (a unique beginning of its name is enough), or the default one for an
// empty name; throws InputError when there is none to open.
std::unique_ptr<AudioInput> OpenSoundCard(const std::string& deviceName);

}  // namespace radio

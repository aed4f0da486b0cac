// Sound cards are SDL's: the capture itself lives in the SDL module, loaded only by the runs that
// list or open one.
#include "radio/sound_card_input.h"

#include <algorithm>
#include <iterator>

#include "modules/load_module.h"
#include "radio/input_error.h"
#include "radio/sound_card_entry.h"

namespace radio {
namespace {

std::string Listed(const std::vector<std::string>& names) {
    if (names.empty()) {
        return "there is no capture device";
    }
    std::string list = "capture devices: ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        list += (i == 0 ? "'" : ", '") + names[i] + "'";
    }
    return list;
}

// form is the option as the user gave it. A module that fails to load is reported under it as an
// InputError, like a card that fails to open.
const SoundCardEntry& soundCardEntry(const std::string& form) {
    try {
        return modules::ModuleEntry<SoundCardEntry>("sdl", kSoundCardEntrySymbol);
    } catch (const modules::ModuleError& error) {
        throw InputError(form + ": " + error.what());
    }
}

}  // namespace

std::vector<std::string> SoundCardNames() {
    return soundCardEntry("--list-audio").names();
}

// The exact match comes first so that a name which also begins another stays selectable: with
// "USB" and "USB 2" present, "USB" means the first, while "US" fits both and is refused.
std::string ChooseSoundCard(const std::string& name, const std::vector<std::string>& names) {
    if (std::find(names.begin(), names.end(), name) != names.end()) {
        return name;
    }
    std::vector<std::string> fitting;
    std::copy_if(names.begin(), names.end(), std::back_inserter(fitting),
                 [&](const std::string& n) { return n.starts_with(name); });
    if (fitting.size() == 1) {
        return fitting.front();
    }
    // When nothing fits, the message lists every device; when several fit, only those.
    throw InputError("audio:" + name + ": " +
                     (fitting.empty()
                          ? "no capture device of that name; " + Listed(names)
                          : "more than one capture device begins so; " + Listed(fitting)));
}

// The name goes on as given, even when empty or shortened; the module chooses the device, and the
// form made here serves only for errors in loading it.
std::unique_ptr<AudioInput> OpenSoundCard(const std::string& deviceName) {
    return soundCardEntry(deviceName.empty() ? std::string("audio") : "audio:" + deviceName)
        .open(deviceName);
}

}  // namespace radio

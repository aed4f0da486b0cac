// Sound cards by name, through SDL's disk audio driver, which has one capture device; and no
// line of the sound libraries' own on standard error, whatever the machine has.
#include "radio/sound_card_input.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "radio/input_error.h"
#include "support/child_process.h"

namespace {

using namespace std::chrono_literals;

// An environment entry for the child process, so the expected device does not depend on the
// machine's sound hardware.
constexpr const char* kDiskDriver = "SDL_AUDIODRIVER=disk";
// The whole name as the program prints it, both in the list and in a refusal; the tests compare it
// exactly.
constexpr const char* kDiskCaptureDevice = "System audio capture device";

TEST(SoundCardNames, ANameOrAUniqueBeginningOfOne) {
    // The first name is also the beginning of the second, so an exact match has to win over a
    // count of beginnings. "USB" equals neither and begins both, so it is refused, while "HDA"
    // begins just one.
    const std::vector<std::string> names = {"USB Audio Device", "USB Audio Device 2",
                                            "HDA Intel PCH: ALC3246 Analog"};
    struct Case {
        const char* asked;
        const char* chosen;  // nullptr: refused
    };
    const Case cases[] = {
        {"USB Audio Device", "USB Audio Device"},  // exact, though another begins so too
        {"USB Audio Device 2", "USB Audio Device 2"},
        {"HDA", "HDA Intel PCH: ALC3246 Analog"},
        {"USB", nullptr},  // two begin so
        {"usb", nullptr},  // names are as the system spells them
        {"Line", nullptr},
    };
    for (const Case& c : cases) {
        if (c.chosen != nullptr) {
            EXPECT_EQ(radio::ChooseSoundCard(c.asked, names), c.chosen) << c.asked;
        } else {
            EXPECT_THROW(radio::ChooseSoundCard(c.asked, names), radio::InputError) << c.asked;
        }
    }
}

TEST(SoundCardNames, ARefusalNamesTheDevicesThatThereAre) {
    // Returns the refusal's text, or "accepted" when nothing was thrown, so a missing refusal
    // fails the comparison with a readable value.
    const auto refusal = [](const std::string& asked, const std::vector<std::string>& names = {
                                                          "A card", "Another card", "B"}) {
        try {
            radio::ChooseSoundCard(asked, names);
        } catch (const radio::InputError& error) {
            return std::string(error.what());
        }
        return std::string("accepted");
    };
    EXPECT_EQ(refusal("C"),
              "audio:C: no capture device of that name; capture devices: 'A card', 'Another "
              "card', 'B'");
    // An ambiguous beginning lists just the names it fits, so 'B' is left out; a name that fits
    // nothing, as above, lists them all.
    EXPECT_EQ(refusal("A"),
              "audio:A: more than one capture device begins so; capture devices: 'A card', "
              "'Another card'");
    EXPECT_EQ(refusal("C", {}),
              "audio:C: no capture device of that name; there is no capture device");
}

TEST(SoundCardNames, ListAudioNamesTheDiskDriversDevice) {
    const testing_support::Finished run =
        testing_support::RunToEnd({SSTV_BINARY, "--list-audio"}, {kDiskDriver}, 10000ms);
    EXPECT_EQ(run.exitCode, std::optional<int>(0));
    EXPECT_EQ(run.out, std::string(kDiskCaptureDevice) + "\n");
    EXPECT_EQ(run.err, "");
}

TEST(SoundCardNames, AnUnknownNameIsOneLineListingTheRealOnes) {
    const testing_support::Finished run = testing_support::RunToEnd(
        {SSTV_BINARY, "--input", "audio:Nothing", "--display", "none"}, {kDiskDriver}, 10000ms);
    EXPECT_EQ(run.exitCode, std::optional<int>(2));
    // Compares the whole of standard error, so an extra line from a library would fail here too.
    EXPECT_EQ(run.err, std::string("sstv: audio:Nothing: no capture device of that name; capture "
                                   "devices: '") +
                           kDiskCaptureDevice + "'\n");
}

TEST(SoundCardNames, NoLineOfTheSoundLibrariesReachesStandardError) {
    // Whatever this machine has: a card that opens (nothing said with --quiet), or none and one
    // line of ours. The run would otherwise go on until Q.
    for (const char* driver :
         {"SDL_AUDIODRIVER=alsa", "SDL_AUDIODRIVER=pulseaudio", "SDL_AUDIODRIVER=pipewire"}) {
        const testing_support::Finished run =
            testing_support::RunToEnd({SSTV_BINARY, "--input", "audio", "--display", "none",
                                       "--quiet", "--keys", "{Enter} @0.5 q"},
                                      {driver, "XDG_RUNTIME_DIR="}, 20000ms);
        // Either outcome passes, since the machine decides which one occurs; each has its own rule
        // for standard error.
        if (run.exitCode == std::optional<int>(0)) {
            EXPECT_EQ(run.err, "") << driver;
        } else {
            EXPECT_EQ(run.exitCode, std::optional<int>(2)) << driver;
            // Searching backwards from position 0 can match only at the very start, so this tests
            // the prefix.
            EXPECT_EQ(run.err.rfind("sstv: audio: ", 0), 0u) << driver << ": " << run.err;
            // The first newline must be the last character, which allows exactly one line. Empty
            // text would pass this check, because a failed find and 0 - 1 both give the largest
            // size_t; the prefix check above catches that case.
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << driver << ": " << run.err;
        }
    }
}

}  // namespace

/*
 * Turns the text of --input into an opened signal source or serial port. OpenSource tries the
 * forms in turn by their prefix, and the first that fits decides what gets opened. The helpers
 * split off what follows the prefix and refuse an empty name where one is required. The two live
 * forms, serial and audio, check for real time before touching the device. Text that fits no form
 * ends in an InputError quoting it.
 */
#include "radio/open_source.h"

#include <optional>

#include "mode/mode_table.h"
#include "radio/audio_file_source.h"
#include "radio/demodulated_source.h"
#include "radio/ideal_source.h"
#include "radio/input_error.h"
#include "radio/line_script.h"
#include "radio/pcm_source.h"
#include "radio/sound_card_input.h"
#include "radio/test_picture.h"
#include "radio/transmission_audio.h"

namespace radio {
namespace {

constexpr double kDemoLeadInSeconds = 0.5;
constexpr double kDemoRepeatSeconds = 10.0;

// No value means the prefix does not fit; an empty string means the text ends right after it.
// NameAfter relies on the difference: "lines:" is an error, while "wav:a" merely sends OpenSource
// on to the next form.
std::optional<std::string> After(const std::string& spec, const std::string& prefix) {
    if (spec.rfind(prefix, 0) != 0) {
        return std::nullopt;
    }
    return spec.substr(prefix.size());
}

// The name after the prefix, which must not be empty; `form` shows what belongs there.
std::optional<std::string> NameAfter(const std::string& spec, const std::string& prefix,
                                     const std::string& form) {
    std::optional<std::string> name = After(spec, prefix);
    if (name && name->empty()) {
        throw InputError("--input: a name is missing after '" + prefix + "' (" + form + ")");
    }
    return name;
}

std::unique_ptr<SignalSource> OpenDemo(const std::string& spec, const SourceOptions& options) {
    int mode = 0;
    if (spec != "demo") {
        const std::optional<std::string> letter = After(spec, "demo:");
        // Text such as "demox" starts like a demo but has no colon, so it gets -1 here and fails
        // the test below.
        mode = letter ? ModeForLetter(*letter) : -1;
        if (mode < 0) {
            throw InputError(std::string("--input: expected demo or demo:K with K one of ") +
                             kModeLetterList + ", not '" + spec + "'");
        }
    }
    // A picture every 10 s in real time; once in virtual time, where the run ends after it.
    const std::optional<double> repeat =
        options.realTime ? std::optional<double>(kDemoRepeatSeconds) : std::nullopt;
    if (options.idealDemo) {
        return std::make_unique<IdealSource>(TestPictureTransmission(mode),
                                             IdealSourceOptions{kDemoLeadInSeconds, repeat});
    }
    // The encoder needs no system call, so demodulating on demand is safe even in the timer
    // signal's handler.
    return std::make_unique<DemodulatedSource>(std::make_unique<TransmissionAudio>(
        TestPictureTransmission(mode), kDefaultAudioRate, kDemoLeadInSeconds, repeat));
}

void RequireRealTime(const std::string& spec, const SourceOptions& options) {
    if (!options.realTime) {
        throw InputError("--input " + spec + ": a live input needs --time real");
    }
}

}  // namespace

OpenedInput OpenSource(const std::string& spec, const SourceOptions& options) {
    OpenedInput opened;
    // Tests only the first four letters, so that a mistyped demo gets OpenDemo's message with the
    // valid letters instead of the general one at the end.
    if (spec.rfind("demo", 0) == 0) {
        opened.source = OpenDemo(spec, options);
    } else if (const auto path = NameAfter(spec, "lines:", "lines:FILE")) {
        opened.source = LoadLineScript(*path);
    } else if (const auto file = NameAfter(spec, "wav:", "wav:FILE")) {
        opened.source = OpenAudioFileSource(*file, options.realTime, options.keepAudio);
    } else if (const auto pcm = NameAfter(spec, "pcm:", "pcm:FILE or pcm:-")) {
        // The braces fill PcmSourceOptions by position, so their order must follow the fields of
        // that struct.
        opened.source = OpenPcmSource(
            *pcm, options.pcmRate,
            {options.realTime, options.jitterSeconds, options.whileWaiting, options.keepAudio});
    } else if (const auto device = NameAfter(spec, "serial:", "serial:DEVICE")) {
        RequireRealTime(spec, options);
        opened.serial = std::make_unique<SerialModemLines>(OpenTerminalDevice(*device), *device);
    } else if (spec == "audio" || spec.rfind("audio:", 0) == 0) {
        RequireRealTime(spec, options);
        DemodulatedSourceOptions live;
        live.pacing = Pacing::Live;
        live.jitterSeconds = options.jitterSeconds;
        // The 6 is the length of "audio:", so "audio:x" opens "x". Both "audio" and "audio:" pass
        // on an empty name, which is not refused here.
        opened.source = std::make_unique<DemodulatedSource>(
            OpenSoundCard(spec == "audio" ? std::string() : spec.substr(6)), live);
    } else {
        throw InputError("--input: unknown source '" + spec + "'");
    }
    return opened;
}

}  // namespace radio

#include "radio/open_source.h"

#include <algorithm>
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

std::optional<std::string> After(const std::string& spec, const std::string& prefix) {
    if (spec.rfind(prefix, 0) != 0) {
        return std::nullopt;
    }
    return spec.substr(prefix.size());
}

std::unique_ptr<SignalSource> OpenDemo(const std::string& spec, const SourceOptions& options) {
    int mode = 0;
    if (spec != "demo") {
        const std::string key = spec.substr(5);
        const auto* found =
            std::find(kModeKeys.begin(), kModeKeys.end(), key.size() == 1 ? key[0] : '?');
        if (spec.rfind("demo:", 0) != 0 || found == kModeKeys.end()) {
            throw InputError("--input: expected demo:L, M, H, C, K or X, not '" + spec + "'");
        }
        mode = static_cast<int>(found - kModeKeys.begin());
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
    if (spec.rfind("demo", 0) == 0) {
        opened.source = OpenDemo(spec, options);
    } else if (const auto path = After(spec, "lines:")) {
        opened.source = LoadLineScript(*path);
    } else if (const auto file = After(spec, "wav:")) {
        opened.source = OpenAudioFileSource(*file, options.realTime);
    } else if (const auto pcm = After(spec, "pcm:")) {
        opened.source =
            OpenPcmSource(*pcm, options.pcmRate, options.realTime, options.jitterSeconds);
    } else if (const auto device = After(spec, "serial:")) {
        RequireRealTime(spec, options);
        opened.serial = std::make_unique<SerialModemLines>(OpenTerminalDevice(*device), *device);
    } else if (spec == "audio" || spec.rfind("audio:", 0) == 0) {
        RequireRealTime(spec, options);
        DemodulatedSourceOptions live;
        live.pacing = Pacing::Live;
        live.jitterSeconds = options.jitterSeconds;
        opened.source = std::make_unique<DemodulatedSource>(
            OpenSoundCard(spec == "audio" ? std::string() : spec.substr(6)), live);
    } else {
        throw InputError("--input: unknown source '" + spec + "'");
    }
    return opened;
}

}  // namespace radio

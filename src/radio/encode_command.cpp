/*
 * Turns a picture file into an audio file from the command line. Parse reduces the arguments to an
 * EncodeArguments or throws; RunEncodeCommand then checks the output path, reads the picture,
 * builds the transmission from its levels in the chosen mode, and writes the modulated samples at
 * the chosen rate. Problems found on the way are thrown as InputError and caught in one place,
 * which makes one line on standard error and exit code 2. Exceptions of other types pass on to the
 * caller.
 */
#include "radio/encode_command.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/same_file.h"
#include "files/whole_file.h"
#include "mode/mode_table.h"
#include "radio/encoder.h"
#include "radio/input_error.h"
#include "radio/picture_png.h"
#include "radio/wav_writer.h"

namespace radio {
namespace {

constexpr int kUsageError = 2;

struct EncodeArguments {
    std::string input;
    std::string output;
    int mode = -1;
    int rate = kDefaultAudioRate;
};

std::optional<int> ModeFromLetter(std::string_view text) {
    if (text.size() != 1) {
        return std::nullopt;
    }
    for (int mode = 0; mode < kModeCount; ++mode) {
        const char key = kModeKeys[static_cast<size_t>(mode)];
        // The second test accepts the small letter: for the key 'M', 77 - 65 + 97 is 109, 'm'. It
        // holds only while the keys are capitals.
        if (text[0] == key || text[0] == key - 'A' + 'a') {
            return mode;
        }
    }
    return std::nullopt;
}

EncodeArguments Parse(int argc, char** argv) {
    EncodeArguments args;
    std::vector<std::string> files;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--mode") {
            // Stepping i past the value keeps it from being taken as a file name. With --mode as
            // the last argument there is no value, and the error is the same as for a wrong
            // letter.
            const std::optional<int> mode = hasValue ? ModeFromLetter(argv[++i]) : std::nullopt;
            if (!mode) {
                throw InputError("--mode needs one of L, M, H, C, K, X");
            }
            args.mode = *mode;
        } else if (arg == "--rate") {
            const std::string_view value = hasValue ? argv[++i] : "";
            int rate = 0;
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), rate);
            // The end test refuses trailing text: "11025x" parses as 11025 but stops before the x.
            // A number too large for int sets error.
            if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
                rate < kMinAudioRate || rate > kMaxAudioRate) {
                throw InputError("--rate needs a sample rate from 8000 to 48000 Hz");
            }
            args.rate = rate;
        } else if (arg.starts_with("--")) {
            throw InputError("unknown option " + std::string(arg));
        } else {
            files.emplace_back(arg);
        }
    }
    // Counted after the loop, so options may stand before, between or after the two names.
    if (files.size() != 2) {
        throw InputError("usage: sstv encode IN.png OUT.wav --mode L|M|H|C|K|X [--rate HZ]");
    }
    if (args.mode < 0) {
        throw InputError("--mode L|M|H|C|K|X is required");
    }
    args.input = files[0];
    args.output = files[1];
    return args;
}

}  // namespace

int RunEncodeCommand(int argc, char** argv) {
    try {
        const EncodeArguments args = Parse(argc, argv);
        if (files::SameFile(args.input, args.output)) {
            throw InputError(args.output + ": is the input picture itself; name another output");
        }
        // Done before the picture is read, so that a bad output path is reported before any work.
        if (const files::WriteFailure place = files::CheckOutputPlace(args.output)) {
            throw InputError(args.output + ": cannot be written (" + *place + ")");
        }
        const RgbPicture picture = ReadPicturePng(args.input);
        const Transmission transmission(args.mode, LevelsForMode(picture, args.mode));
        WriteWav16(args.output, Modulate(transmission, args.rate), args.rate);
        return 0;
    } catch (const InputError& error) {
        std::fprintf(stderr, "sstv encode: %s\n", error.what());
        return kUsageError;
    }
}

}  // namespace radio

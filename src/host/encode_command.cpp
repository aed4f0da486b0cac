/*
 * Turns a PNG picture into a WAV file of SSTV audio. The command line fills an EncodeOptions and a
 * list of operands, which are checked first, so that a bad call ends before the picture is read.
 * The picture then becomes levels for the chosen mode, a transmission, samples and at last the
 * file. A radio::InputError on that path is reported like a usage error; other exceptions go on to
 * the caller.
 */
#include "host/encode_command.h"

#include <cstdio>
#include <string>

#include "files/same_file.h"
#include "files/whole_file.h"
#include "host/arguments.h"
#include "radio/encoder.h"
#include "radio/input_error.h"
#include "radio/picture_png.h"
#include "radio/wav_writer.h"

namespace host {
namespace {

constexpr const char* kForm = "sstv encode";
constexpr const char* kUsage =
    "usage: sstv encode IN.png OUT.wav --mode L|M|H|C|K|X [--rate HZ]\n"
    "\n"
    "  --mode K            the SSTV mode to send in\n"
    "  --rate HZ           sample rate of the WAV file (default 11025)\n"
    "  -h, --help          this text\n"
    "  -V, --version       the program's version\n";

struct EncodeOptions {
    // -1 stands for a --mode that was not given, since 0 is a mode of its own.
    int mode = -1;
    int rate = radio::kDefaultAudioRate;
};

constexpr Option<EncodeOptions> kEncodeOptions[] = {
    {"--mode", kTakesValue, [](EncodeOptions& o, const OptionValue& v) { o.mode = v.mode(); }},
    {"--rate", kTakesValue,
     [](EncodeOptions& o, const OptionValue& v) { o.rate = v.sampleRate(); }},
};

}  // namespace

int RunEncodeCommand(int argc, const char* const* argv) {
    EncodeOptions options;
    CommandLine line;
    // A value is the exit code of a run that ends here; only without one are options and line used
    // further.
    if (const std::optional<int> done =
            ReadCommandLine(kForm, kUsage, std::span(argv, static_cast<std::size_t>(argc)),
                            kEncodeOptions, options, line)) {
        return *done;
    }
    if (line.operands.size() != 2) {
        return ReportUsageError(kForm, "expected IN.png and OUT.wav (see sstv encode --help)");
    }
    if (options.mode < 0) {
        return ReportUsageError(kForm, "--mode L|M|H|C|K|X is required");
    }
    const std::string& input = line.operands[0];
    const std::string& output = line.operands[1];
    // Asked before anything is written, as the output would replace the picture it is made from.
    if (files::SameFile(input, output)) {
        return ReportUsageError(kForm,
                                output + ": is the input picture itself; name another output");
    }
    if (const files::WriteFailure place = files::CheckOutputPlace(output)) {
        return ReportUsageError(kForm, output + ": cannot be written (" + *place + ")");
    }
    try {
        const radio::RgbPicture picture = radio::ReadPicturePng(input);
        const radio::Transmission transmission(options.mode,
                                               radio::LevelsForMode(picture, options.mode));
        // Both calls need the same rate: samples made for 11025 Hz in a file marked 22050 Hz would
        // play an octave too high and in half the time.
        radio::WriteWav16(output, radio::Modulate(transmission, options.rate), options.rate);
        return 0;
    } catch (const radio::InputError& error) {
        return ReportUsageError(kForm, error.what());
    }
}

}  // namespace host

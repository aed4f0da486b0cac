#include "host/decode_command.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/arguments.h"
#include "host/private_configuration.h"
#include "host/snapshot.h"
#include "mode/mode_table.h"
#include "platform/video_adapter.h"

namespace host {
namespace {

constexpr int kFailureExitCode = 1;
constexpr const char* kForm = "sstv decode";
constexpr const char* kUsage =
    "usage: sstv decode IN OUT.png [--mode L|M|H|C|K|X]\n"
    "\n"
    "IN is a sound file, pcm:FILE or lines:FILE.\n"
    "  --mode K            the SSTV mode to receive in (default L)\n"
    "  -h, --help          this text\n"
    "  -V, --version       the program's version\n";
constexpr const char* kInputForms[] = {"wav:", "pcm:", "lines:", "demo"};

struct DecodeOptions {
    int mode = 0;
};

constexpr Option<DecodeOptions> kDecodeOptions[] = {
    {"--mode", kTakesValue, [](DecodeOptions& o, const OptionValue& v) { o.mode = v.mode(); }},
};

// A plain file name is a sound file; the --input forms are taken as they are.
std::string inputForm(const std::string& in) {
    for (const char* form : kInputForms) {
        if (in.rfind(form, 0) == 0) {
            return in;
        }
    }
    return "wav:" + in;
}

// The picture area of the screen the receiver showed last: columns 1 to W, rows 0 to H - 1.
bool pictureArea(pc::ScreenImage& area) {
    const std::optional<pc::ScreenImage> screen = pc::video().lastGraphicsScreen();
    if (!screen) {
        return false;
    }
    // The receiver draws a square picture one row shorter than the screen, from x = 1.
    const int size = screen->height - 1;
    area.width = size;
    area.height = size;
    area.palette = screen->palette;
    area.pixels.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    for (int y = 0; y < size; ++y) {
        std::copy_n(screen->pixels.begin() + static_cast<std::ptrdiff_t>(y) * screen->width + 1,
                    size, area.pixels.begin() + static_cast<std::ptrdiff_t>(y) * size);
    }
    return true;
}

}  // namespace

int RunDecodeCommand(int argc, const char* const* argv, Program program) {
    DecodeOptions decodeOptions;
    CommandLine line;
    if (const std::optional<int> done =
            ReadCommandLine(kForm, kUsage, std::span(argv, static_cast<std::size_t>(argc)),
                            kDecodeOptions, decodeOptions, line)) {
        return *done;
    }
    const std::vector<std::string>& files = line.operands;
    if (files.size() != 2) {
        return ReportUsageError(kForm,
                                "expected an input and an output file (see sstv decode --help)");
    }

    std::optional<PrivateConfiguration> configuration;
    try {
        configuration.emplace();
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "sstv decode: %s\n", error.what());
        return kFailureExitCode;
    }
    HostOptions options;
    options.time = TimeMode::Virtual;
    options.display = DisplayMode::None;
    options.input = inputForm(files[0]);
    options.directory = configuration->directory().string();
    const char modeKey = kModeKeys[static_cast<std::size_t>(decodeOptions.mode)];
    options.keys = std::string("{Enter} ") + static_cast<char>(modeKey - 'A' + 'a') + " @end q";
    const int exitCode = RunMachine(options, program);
    if (exitCode != 0) {
        return exitCode;
    }
    pc::ScreenImage area;
    if (!pictureArea(area) || !writePalettedPng(files[1], area)) {
        std::fprintf(stderr, "sstv decode: cannot write %s\n", files[1].c_str());
        return kFailureExitCode;
    }
    return 0;
}

}  // namespace host

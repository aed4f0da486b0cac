#include "host/decode_command.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "host/private_configuration.h"
#include "host/snapshot.h"
#include "mode/mode_table.h"
#include "platform/video_adapter.h"

namespace host {
namespace {

constexpr int kFailureExitCode = 1;
constexpr const char* kUsage = "usage: sstv decode IN OUT.png [--mode L|M|H|C|K|X]";
constexpr const char* kInputForms[] = {"wav:", "pcm:", "lines:", "demo"};

int usageError(const std::string& message) {
    std::fprintf(stderr, "sstv decode: %s\n%s\n", message.c_str(), kUsage);
    return kUsageExitCode;
}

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
    std::vector<std::string> files;
    char modeKey = 'L';
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--mode" || arg.rfind("--mode=", 0) == 0) {
            const std::string value =
                arg == "--mode" ? (i + 1 < argc ? argv[++i] : "") : arg.substr(7);
            const char key = value.size() == 1 ? static_cast<char>(std::toupper(value[0])) : '?';
            if (std::find(kModeKeys.begin(), kModeKeys.end(), key) == kModeKeys.end()) {
                return usageError("--mode: expected L, M, H, C, K or X, not '" + value + "'");
            }
            modeKey = key;
        } else if (arg.rfind("--", 0) == 0) {
            return usageError("unknown option '" + arg + "'");
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 2) {
        return usageError("expected an input and an output file");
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
    options.keys = std::string("{Enter} ") + static_cast<char>(std::tolower(modeKey)) + " @end q";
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

// The host's entry: parse the command line and run the receiver on the virtual PC.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "host/decode_command.h"
#include "host/display.h"
#include "host/encode_command.h"
#include "host/options.h"
#include "host/run_machine.h"
#include "host/signals.h"
#include "radio/input_error.h"
#include "radio/sound_card_input.h"
#include "ui/main_program.h"

namespace {

bool optionGiven(int argc, char** argv, std::string_view option) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == option ||
            (arg.starts_with(option) && arg.size() > option.size() && arg[option.size()] == '=')) {
            return true;
        }
    }
    return false;
}

// `sstv` as the README starts it, on a machine with neither a desktop nor a terminal: nothing said
// about the clock, the keys, a snapshot or the program, so the demo is received headless instead
// of waiting for keys that nobody can type.
bool demoWithoutDisplay(const host::HostOptions& options, int argc, char** argv) {
    return options.display == host::DisplayMode::Auto && options.input.starts_with("demo") &&
           options.keys.empty() && options.snapshot.empty() && options.programParameters.empty() &&
           !optionGiven(argc, argv, "--time") && !host::TerminalReachable() &&
           !host::DisplayReachable();
}

// --list-audio: one capture device a line, by the name that audio:DEVICE takes.
int listSoundCards() {
    try {
        const std::vector<std::string> names = radio::SoundCardNames();
        if (names.empty()) {
            std::fputs("sstv: --list-audio: there is no capture device\n", stderr);
        }
        for (const std::string& name : names) {
            std::puts(name.c_str());
        }
    } catch (const radio::InputError& error) {
        return host::ReportUsageError("sstv", error.what());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // First, before any library can start a thread.
    host::BlockTimerSignalInThisThread();
    if (argc >= 2 && std::strcmp(argv[1], "encode") == 0) {
        return host::RunEncodeCommand(argc - 2, argv + 2);
    }
    if (argc >= 2 && std::strcmp(argv[1], "decode") == 0) {
        return host::RunDecodeCommand(argc - 2, argv + 2, &MainProgram);
    }
    host::HostOptions options;
    try {
        options = host::ParseOptions(argc, argv);
    } catch (const host::OptionsError& error) {
        return host::ReportUsageError("sstv", error.what());
    }
    if (host::AnswerHelpOrVersion({options.help, options.version, {}}, host::UsageText())) {
        return 0;
    }
    if (options.listAudio) {
        return listSoundCards();
    }
    if (demoWithoutDisplay(options, argc, argv)) {
        return host::RunDemoWithoutDisplay(options, &MainProgram);
    }
    return host::RunMachine(options, &MainProgram);
}

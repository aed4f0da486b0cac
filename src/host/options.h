#pragma once
// The host's command line: options that begin with "--"; everything else is the program's.
#include <cstdint>
#include <string>
#include <vector>

#include "host/arguments.h"

namespace host {

enum class TimeMode { Real, Virtual };
enum class DisplayMode { Auto, Window, Terminal, None };
// The phosphor of a two-colour screen's monitor.
enum class Phosphor { White, Green, Amber };

// --mode: one mode for every picture, each picture's mode found by the input's look-ahead, or,
// left out, auto for the inputs that look ahead (wav:, pcm:FILE) and nothing for the others.
struct ModeChoice {
    enum class Kind { Default, Given, Auto };
    Kind kind = Kind::Default;
    int mode = 0;  // Given: 0 to 5
};

struct HostOptions {
    std::string input = "demo";
    TimeMode time = TimeMode::Real;
    DisplayMode display = DisplayMode::Auto;
    std::string keys;
    std::string snapshot;
    std::string saveDirectory;
    std::string directory;  // empty: the process's own
    uint32_t heapKb = 400;
    uint32_t rate = 11025;   // sample rate of raw PCM input
    bool quiet = false;      // no status line and no log lines
    bool listAudio = false;  // list the capture devices instead of running
    ModeChoice mode;
    Phosphor monitor = Phosphor::White;
    bool help = false;
    bool version = false;
    std::vector<std::string> programParameters;
    // Not an option: the headless demo's and decode's own configuration, held in memory as the
    // program's current directory in place of directory.
    bool privateConfiguration = false;
    // Not an option: decode's, which wants the pictures and nothing after them. The keys behind
    // @end come as soon as the receiver has drawn all it can of the input, in virtual time.
    bool endKeysOnceDrawn = false;
};

// Parses argv[first..argc); throws OptionsError with a one-line message.
HostOptions ParseOptions(int argc, const char* const* argv, int first = 1);

// L, M, H, C, K, X (either case) or auto; throws OptionsError naming the option.
ModeChoice ParseModeChoice(const OptionValue& value);

std::string UsageText();

}  // namespace host

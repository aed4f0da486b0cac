#pragma once
// The host's command line: options that begin with "--"; everything else is the program's.
#include <cstdint>
#include <string>
#include <vector>

#include "host/arguments.h"

namespace host {

enum class TimeMode { Real, Virtual };
enum class DisplayMode { Auto, Window, Terminal, None };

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
    bool help = false;
    bool version = false;
    std::vector<std::string> programParameters;
};

// Parses argv[first..argc); throws OptionsError with a one-line message.
HostOptions ParseOptions(int argc, const char* const* argv, int first = 1);

std::string UsageText();

}  // namespace host

#pragma once
// One input of sstv decode: received, its pictures written, and its report.
#include <filesystem>
#include <optional>
#include <string>

#include "host/options.h"
#include "host/run_machine.h"

namespace host {

struct DecodeJob {
    std::string input;  // as given
    std::optional<std::filesystem::path> outPng;
    std::optional<std::filesystem::path> saveDirectory;
    ModeChoice mode;
    uint32_t rate = 11025;
};

struct DecodeOutcome {
    int exitCode = 0;
    std::string report;  // lines for standard output
};

// The --input form of a decode input: a plain name is a sound file.
std::string DecodeInputForm(const std::string& input);

// How the receiver runs for one input: headless, in virtual time, on a configuration of its own,
// with Enter typed first and Q as soon as all it can draw of the input is drawn.
HostOptions DecodeRunOptions(const DecodeJob& job);

// Runs the receiver on the input and writes its pictures; messages go to standard error.
DecodeOutcome DecodeInput(const DecodeJob& job, Program program);

// The n-th picture's file for OUT.png: OUT.png, OUT-2.png, OUT-3.png ...
std::filesystem::path NumberedPictureFile(const std::filesystem::path& out, int n);

}  // namespace host

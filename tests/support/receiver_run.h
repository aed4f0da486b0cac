#pragma once
// Whole runs of the receiver in virtual time with no display, in a private current directory
// holding SSTV.CNF and the IBM 8514 driver file, and the line scripts that feed them.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/options.h"
#include "host/run_machine.h"
#include "support/png_file.h"

namespace testing_support {

struct Configuration {
    int16_t driver = 9;
    int16_t mode = 2;
    uint8_t mono = 0;
    std::string assignment;
    uint8_t com = 1;
};

// The 11 bytes of SSTV.CNF for a configuration.
std::string ConfigRecordBytes(const Configuration& config);
// Writes those bytes as SSTV.CNF into the directory.
void WriteConfigFile(const std::filesystem::path& directory, const Configuration& config);

class ReceiverRun {
public:
    explicit ReceiverRun(const Configuration& config);
    ~ReceiverRun();

    // Runs the receiver on the input with the key script; returns the exit code. With a save
    // directory, received pictures are kept there (--save).
    int Run(const std::string& input, const std::string& keys,
            const std::string& saveDirectory = "");
    // Writes a line script into the directory; returns the --input form for it.
    std::string LineInput(const std::string& script);
    PngImage Snapshot() const { return ReadPng(snapshot_); }
    const std::filesystem::path& directory() const { return directory_; }

    host::Phosphor phosphor = host::Phosphor::White;  // --monitor
    host::Program program = nullptr;                  // in place of the receiver's main program
    host::RunObserver* observer = nullptr;            // told of every picture drawn

private:
    std::filesystem::path directory_;
    std::filesystem::path snapshot_;
};

// A line script that sends a picture the way an ideal demodulator delivers it, one tick per
// sample: a start tone holding sync and start, then the first line's samples, then for every
// further line a sync and the rest of the skipped ticks before its samples. Each sent line holds
// samples-per-line + 1 levels, which land at positions 0 to samples-per-line of its buffer.
std::string PictureLineScript(const std::vector<std::vector<uint8_t>>& sentLines);

}  // namespace testing_support

/*
 * Runs the whole receiver in a private directory and builds what it reads. The constructor writes
 * the configuration and driver files, LineInput stores a script and gives the input name for it,
 * and Run passes everything to the host as options. The snapshot path is fixed at construction, so
 * Snapshot reads the picture of the latest run that wrote one.
 */
#include "support/receiver_run.h"

#include <unistd.h>

#include <atomic>
#include <fstream>

#include "host/options.h"
#include "host/run_machine.h"
#include "platform/bgi_driver_file.h"
#include "platform/graphics.h"
#include "ui/main_program.h"

namespace testing_support {
namespace {

constexpr int kStartToneTicks = 40;
constexpr int kSyncTicks = 3;
constexpr int kSkippedTicks = 10;

std::atomic<int> runs{0};

}  // namespace

std::string ConfigRecordBytes(const Configuration& config) {
    // Layout: driver in bytes 0-1 and mode in 2-3, low byte first, then mono, the assignment's
    // length, its four characters and the port. Driver 9 and mode 2 begin 09 00 02 00.
    std::string bytes(11, '\0');
    bytes[0] = static_cast<char>(config.driver & 0xFF);
    bytes[1] = static_cast<char>((config.driver >> 8) & 0xFF);
    bytes[2] = static_cast<char>(config.mode & 0xFF);
    bytes[3] = static_cast<char>((config.mode >> 8) & 0xFF);
    bytes[4] = static_cast<char>(config.mono);
    bytes[5] = static_cast<char>(config.assignment.size());
    // A shorter assignment leaves the rest of its four bytes zero.
    for (std::size_t i = 0; i < config.assignment.size() && i < 4; ++i) {
        bytes[6 + i] = config.assignment[i];
    }
    bytes[10] = static_cast<char>(config.com);
    return bytes;
}

void WriteConfigFile(const std::filesystem::path& directory, const Configuration& config) {
    std::ofstream(directory / "SSTV.CNF", std::ios::binary) << ConfigRecordBytes(config);
}

ReceiverRun::ReceiverRun(const Configuration& config) {
    directory_ = std::filesystem::temp_directory_path() /
                 ("sstv-run-" + std::to_string(getpid()) + "-" + std::to_string(runs++));
    // Clears what an earlier process with the same id may have left behind.
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
    WriteConfigFile(directory_, config);
    std::ofstream(directory_ / kIbm8514DriverFile, std::ios::binary)
        << pc::driverFileContent("IBM8514");
    snapshot_ = directory_ / "snapshot.png";
}

ReceiverRun::~ReceiverRun() {
    std::filesystem::remove_all(directory_);
}

int ReceiverRun::Run(const std::string& input, const std::string& keys,
                     const std::string& saveDirectory) {
    host::HostOptions options;
    // Virtual time without a display lets a run go on without a screen.
    options.time = host::TimeMode::Virtual;
    options.display = host::DisplayMode::None;
    options.input = input;
    options.keys = keys;
    options.directory = directory_.string();
    options.snapshot = snapshot_.string();
    options.saveDirectory = saveDirectory;
    options.monitor = phosphor;
    // The observer may be null; a null program selects the receiver's own.
    return host::RunMachine(options, program != nullptr ? program : &MainProgram, observer);
}

std::string ReceiverRun::LineInput(const std::string& script) {
    // Each call overwrites the same file, so only the latest script is available to a run.
    const auto file = directory_ / "input.lines";
    std::ofstream(file) << script;
    return "lines:" + file.string();
}

std::string PictureLineScript(const std::vector<std::vector<uint8_t>>& sentLines) {
    // Each entry is a tick count, sync, start and level.
    std::string script = std::to_string(kStartToneTicks) + " 1 1 0\n";
    for (std::size_t line = 0; line < sentLines.size(); ++line) {
        // The first line follows the start tone directly; each later one is preceded by 3 ticks of
        // sync and 7 without, 10 in all.
        if (line > 0) {
            script += std::to_string(kSyncTicks) + " 1 0 0\n";
            script += std::to_string(kSkippedTicks - kSyncTicks) + " 0 0 0\n";
        }
        // Runs of equal levels make one script entry each.
        const std::vector<uint8_t>& samples = sentLines[line];
        // The index advances by whole runs: samples 7 7 7 2 give the entries "3 0 0 7" and "1 0 0
        // 2". An empty line gives none.
        for (std::size_t i = 0; i < samples.size();) {
            std::size_t j = i;
            while (j < samples.size() && samples[j] == samples[i]) {
                ++j;
            }
            script += std::to_string(j - i) + " 0 0 " + std::to_string(samples[i]) + "\n";
            i = j;
        }
    }
    return script;
}

}  // namespace testing_support

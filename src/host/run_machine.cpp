#include "host/run_machine.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "host/key_script.h"
#include "host/run_stopped.h"
#include "host/snapshot.h"
#include "host/virtual_clock.h"
#include "mode/mode_table.h"
#include "platform/machine.h"
#include "radio/demodulator_lines.h"
#include "radio/ideal_source.h"
#include "radio/input_error.h"
#include "radio/line_script.h"
#include "radio/test_picture.h"

namespace host {
namespace {

constexpr double kDemoRepeatSeconds = 10.0;

std::unique_ptr<radio::SignalSource> openDemo(const std::string& input, TimeMode time) {
    int mode = 0;
    if (input != "demo") {
        const std::string key = input.substr(5);
        const auto* found =
            std::find(kModeKeys.begin(), kModeKeys.end(), key.size() == 1 ? key[0] : '?');
        if (input.rfind("demo:", 0) != 0 || found == kModeKeys.end()) {
            throw radio::InputError("--input: expected demo:L, M, H, C, K or X, not '" + input +
                                    "'");
        }
        mode = static_cast<int>(found - kModeKeys.begin());
    }
    radio::IdealSourceOptions demo;
    if (time == TimeMode::Real) {
        demo.repeatEverySeconds = kDemoRepeatSeconds;
    }
    return std::make_unique<radio::IdealSource>(radio::TestPictureTransmission(mode), demo);
}

std::unique_ptr<radio::SignalSource> openInput(const HostOptions& options) {
    const std::string& input = options.input;
    if (input.rfind("lines:", 0) == 0) {
        return radio::LoadLineScript(input.substr(6));
    }
    if (input.rfind("demo", 0) == 0) {
        return openDemo(input, options.time);
    }
    throw radio::InputError("--input: unknown source '" + input + "'");
}

int reportUsageError(const std::string& message) {
    std::fprintf(stderr, "sstv: %s\n", message.c_str());
    return kUsageExitCode;
}

}  // namespace

int RunMachine(const HostOptions& options, Program program) {
    std::unique_ptr<radio::SignalSource> source;
    std::vector<KeyGroup> keyGroups;
    try {
        keyGroups = ParseKeyScript(options.keys);
        source = openInput(options);
        if (options.time == TimeMode::Real) {
            throw OptionsError(
                "--time real: the real-time clock is not built yet; use --time virtual");
        }
    } catch (const std::runtime_error& error) {
        return reportUsageError(error.what());
    }

    radio::DemodulatorLines demodulator(*source);
    KeyFeeder keys(std::move(keyGroups));
    VirtualClock clock(keys, demodulator, options.display != DisplayMode::Window);

    pc::MachineSetup setup;
    setup.clock = &clock;
    setup.com1 = &demodulator;
    setup.com2 = &demodulator;
    setup.currentDirectory = options.directory.empty() ? "." : options.directory;
    setup.parameters = options.programParameters;
    setup.heapKb = options.heapKb;
    pc::powerOn(setup);
    keys.release(0, std::nullopt);

    int exitCode = 0;
    try {
        program();
    } catch (const pc::ProgramEnd& end) {
        exitCode = end.exitCode;
    } catch (const RunStopped& stopped) {
        if (!stopped.message.empty()) {
            std::fprintf(stderr, "%s\n", stopped.message.c_str());
        }
        exitCode = stopped.exitCode;
    }
    if (!options.snapshot.empty()) {
        const SnapshotStatus status = writeSnapshot(options.snapshot);
        if (status != SnapshotStatus::Written) {
            std::fprintf(stderr, "%s\n", snapshotWarning(status, options.snapshot).c_str());
        }
    }
    pc::powerOff();
    return exitCode;
}

}  // namespace host

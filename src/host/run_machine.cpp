#include "host/run_machine.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "config/config_record.h"
#include "config/graph_mode_table.h"
#include "host/display.h"
#include "host/key_script.h"
#include "host/private_configuration.h"
#include "host/realtime_clock.h"
#include "host/run_stopped.h"
#include "host/signals.h"
#include "host/snapshot.h"
#include "host/virtual_clock.h"
#include "mode/mode_table.h"
#include "platform/graphics.h"
#include "platform/machine.h"
#include "radio/demodulator_lines.h"
#include "radio/ideal_source.h"
#include "radio/input_error.h"
#include "radio/line_script.h"
#include "radio/test_picture.h"

namespace host {
namespace {

constexpr double kDemoRepeatSeconds = 10.0;
constexpr const char* kDemoKeys = "{Enter} @end q";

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

// A window when asked for, or by default in real time when a desktop is there; virtual time runs
// are scripted and show nothing unless asked.
std::unique_ptr<Display> openDisplay(const HostOptions& options) {
    const bool window = options.display == DisplayMode::Window ||
                        (options.display == DisplayMode::Auto && options.time == TimeMode::Real &&
                         displayReachable());
    return window ? openWindow() : openNoDisplay();
}

int reportUsageError(const std::string& message) {
    std::fprintf(stderr, "sstv: %s\n", message.c_str());
    return kUsageExitCode;
}

// Virtual time with the host's services at every wait: stop signals, and the window's keys and
// screen when there is one.
class HostedVirtualClock : public pc::MachineClock {
public:
    HostedVirtualClock(VirtualClock& clock, Display& display) : clock_(clock), display_(display) {}

    pc::MachineTime now() override { return clock_.now(); }
    void idle() override {
        throwIfStopRequested();
        display_.service();
        clock_.idle();
    }
    void waitForKey() override {
        if (!display_.interactive()) {
            throwIfStopRequested();
            clock_.waitForKey();
            return;
        }
        while (!pc::keyWaiting()) {
            idle();
        }
    }

private:
    VirtualClock& clock_;
    Display& display_;
};

}  // namespace

int RunMachine(const HostOptions& options, Program program) {
    // Before any library starts a thread, so that each thread it starts has it blocked.
    blockTimerSignalInThisThread();
    std::unique_ptr<radio::SignalSource> source;
    std::vector<KeyGroup> keyGroups;
    std::unique_ptr<Display> display;
    try {
        keyGroups = ParseKeyScript(options.keys);
        source = openInput(options);
        display = openDisplay(options);
    } catch (const std::runtime_error& error) {
        return reportUsageError(error.what());
    }

    const StopSignals stopSignals;
    radio::DemodulatorLines demodulator(*source);
    KeyFeeder keys(std::move(keyGroups));
    const bool endWhenScriptDone = !display->interactive();
    VirtualClock virtualClock(keys, demodulator, endWhenScriptDone);
    HostedVirtualClock hostedClock(virtualClock, *display);
    std::optional<RealtimeClock> realtimeClock;
    if (options.time == TimeMode::Real) {
        realtimeClock.emplace(keys, demodulator, *display, endWhenScriptDone);
    }

    pc::MachineSetup setup;
    setup.clock = realtimeClock ? static_cast<pc::MachineClock*>(&*realtimeClock) : &hostedClock;
    setup.com1 = &demodulator;
    setup.com2 = &demodulator;
    setup.currentDirectory = options.directory.empty() ? "." : options.directory;
    setup.parameters = options.programParameters;
    setup.heapKb = options.heapKb;
    pc::powerOn(setup);
    keys.release(0, std::nullopt);
    if (realtimeClock) {
        realtimeClock->start();
    }

    int exitCode = 0;
    bool switchedOff = false;
    try {
        program();
    } catch (const pc::ProgramEnd& end) {
        exitCode = end.exitCode;
    } catch (const RunStopped& stopped) {
        if (!stopped.message.empty()) {
            std::fprintf(stderr, "%s\n", stopped.message.c_str());
        }
        exitCode = stopped.exitCode;
    } catch (const SwitchedOff& off) {
        exitCode = off.exitCode;
        switchedOff = true;
    }
    if (realtimeClock) {
        realtimeClock->stop();
    }
    if (!options.snapshot.empty() && !switchedOff) {
        const SnapshotStatus status = writeSnapshot(options.snapshot);
        if (status != SnapshotStatus::Written) {
            std::fprintf(stderr, "%s\n", snapshotWarning(status, options.snapshot).c_str());
        }
    }
    pc::powerOff();
    return exitCode;
}

int RunDemoWithoutDisplay(HostOptions options, Program program) {
    options.time = TimeMode::Virtual;
    options.display = DisplayMode::None;
    options.keys = kDemoKeys;
    options.snapshot = kDemoSnapshotFile;
    std::optional<PrivateConfiguration> configuration;
    const std::filesystem::path directory = options.directory.empty() ? "." : options.directory;
    std::error_code ignored;
    if (!std::filesystem::exists(directory / kConfigFileName, ignored)) {
        try {
            configuration.emplace();
        } catch (const std::runtime_error& error) {
            return reportUsageError(error.what());
        }
        options.directory = configuration->directory().string();
    }
    std::printf("sstv: no display to open a window on; receiving the demo in virtual time%s\n",
                configuration ? " with a VGA configuration of its own" : "");
    std::fflush(stdout);
    std::filesystem::remove(kDemoSnapshotFile, ignored);  // so that an old one is not reported
    const int exitCode = RunMachine(options, program);
    if (exitCode == 0 && std::filesystem::exists(kDemoSnapshotFile, ignored)) {
        std::printf("sstv: the received picture is in %s\n",
                    std::filesystem::absolute(kDemoSnapshotFile).string().c_str());
    }
    return exitCode;
}

}  // namespace host

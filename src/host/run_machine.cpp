#include "host/run_machine.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "config/config_record.h"
#include "config/graph_mode_table.h"
#include "config/monochrome_monitor.h"
#include "host/display.h"
#include "host/held_output.h"
#include "host/installed_data.h"
#include "host/key_script.h"
#include "host/key_wait_message.h"
#include "host/mode_typist.h"
#include "host/picture_collector.h"
#include "host/picture_names.h"
#include "host/picture_saver.h"
#include "host/private_configuration.h"
#include "host/realtime_clock.h"
#include "host/receiving_status.h"
#include "host/run_stopped.h"
#include "host/screen_text.h"
#include "host/signals.h"
#include "host/snapshot.h"
#include "host/virtual_clock.h"
#include "mode/mode_table.h"
#include "platform/graphics.h"
#include "platform/machine.h"
#include "radio/demodulator_lines.h"
#include "radio/input_error.h"
#include "radio/open_source.h"
#include "ui/data_segment.h"

namespace host {
namespace {

constexpr const char* kDemoKeys = "{Enter} @end q";
// How long a wait for the window's events lasts before a stop request is looked at again.
constexpr int kInputWaitMilliseconds = 100;

radio::OpenedInput openInput(const HostOptions& options) {
    radio::SourceOptions source;
    source.realTime = options.time == TimeMode::Real;
    source.pcmRate = static_cast<int>(options.rate);
    source.whileWaiting = &ThrowIfStopRequested;
    // Only a display shows the audio.
    source.keepAudio = options.display != DisplayMode::None;
    return radio::OpenSource(options.input, source);
}

// At every wait of the program, the host's own services (mode keys, received pictures, how the
// receiving goes) before the display's. Called straight, not through std::function: in virtual
// time every tick is a wait.
class ObservedDisplay final : public Display {
public:
    explicit ObservedDisplay(Display& display)
        : display_(display), displayServiced_(display.hasService()) {}
    ModeTypist* typist = nullptr;
    PictureCollector* collector = nullptr;
    PictureSaver* saver = nullptr;
    ReceivingStatus* feedback = nullptr;

    void service() override {
        observe();
        if (displayServiced_) {
            display_.service();
        }
    }
    void awaitInput(int milliseconds) override {
        observe();
        display_.awaitInput(milliseconds);
    }
    bool interactive() const override { return display_.interactive(); }
    bool inTerminal() const override { return display_.inTerminal(); }
    void showStatus(const std::string& text) override { display_.showStatus(text); }

private:
    void observe() {
        if (typist != nullptr) {
            typist->service();
        }
        if (collector != nullptr) {
            collector->observe();
        }
        if (saver != nullptr) {
            saver->observe();
        }
        if (feedback != nullptr) {
            feedback->observe(display_);
        }
    }

    Display& display_;
    bool displayServiced_;
};

// What --mode asks for, where the input allows it: line scripts and live inputs get only the
// keys they are given unless a mode is named.
std::optional<ModeTypist> modeTypist(const ModeChoice& choice, radio::SignalSource* source,
                                     const std::optional<radio::DemodulatorLines>& lines) {
    if (source == nullptr || !lines) {
        return std::nullopt;
    }
    if (choice.kind == ModeChoice::Kind::Given) {
        return std::optional<ModeTypist>(std::in_place, *source, *lines, choice.mode);
    }
    if (source->looksAhead()) {
        return std::optional<ModeTypist>(std::in_place, *source, *lines, std::nullopt);
    }
    return std::nullopt;
}

// As asked; by default a window in real time when a desktop is there, else the terminal the run
// was started from, else nowhere.
std::unique_ptr<Display> openDisplay(const HostOptions& options) {
    switch (options.display) {
        case DisplayMode::Window:
            return OpenWindow();
        case DisplayMode::Terminal:
            return OpenTerminal();
        case DisplayMode::None:
            return OpenNoDisplay();
        case DisplayMode::Auto:
            break;
    }
    if (options.time == TimeMode::Real && DisplayReachable()) {
        return OpenWindow();
    }
    return TerminalReachable() ? OpenTerminal() : OpenNoDisplay();
}

// The text the program left on the screen, as its last words: after the terminal display has
// given the terminal back, in view there; without one, on standard error.
void sayLastWords(const std::vector<std::string>& rows, bool inTerminal) {
    FILE* out = inTerminal ? stdout : stderr;
    for (const std::string& row : rows) {
        std::fprintf(out, "%s\n", row.c_str());
    }
    std::fflush(out);
}

// The light of a lit pixel on a two-colour screen, by the monitor's phosphor.
pc::Rgb phosphorLight(Phosphor phosphor) {
    switch (phosphor) {
        case Phosphor::Green:
            return {51, 255, 51};
        case Phosphor::Amber:
            return {255, 176, 0};
        case Phosphor::White:
            break;
    }
    return {255, 255, 255};
}

int reportUsageError(const std::string& message) {
    std::fprintf(stderr, "sstv: %s\n", message.c_str());
    return kUsageExitCode;
}

// Virtual time with the host's services at every wait: stop signals, and the window's keys and
// screen when there is one.
class HostedVirtualClock final : public pc::MachineClock {
public:
    HostedVirtualClock(VirtualClock& clock, ObservedDisplay& display)
        : clock_(clock), display_(display) {}

    pc::MachineTime now() override { return clock_.now(); }
    void idle() override {
        ThrowIfStopRequested();
        display_.service();
        clock_.idle();
    }
    void waitForKey() override {
        if (!display_.interactive()) {
            ThrowIfStopRequested();
            clock_.waitForKey();
            return;
        }
        // Machine time runs on to the script's next key; with none to come, only the user can
        // type, and the display is waited on instead of spinning.
        while (!pc::keyWaiting()) {
            if (clock_.scriptedKeysLeft()) {
                idle();
            } else {
                ThrowIfStopRequested();
                display_.awaitInput(kInputWaitMilliseconds);
            }
        }
    }

private:
    VirtualClock& clock_;
    ObservedDisplay& display_;  // its own type: called at every tick, straight
};

}  // namespace

int RunMachine(const HostOptions& options, Program program, RunObserver* observer) {
    // Before any library starts a thread, so that each thread it starts has it blocked.
    BlockTimerSignalInThisThread();
    // Before the terminal display starts, whose library would otherwise take these signals.
    const StopSignals stopSignals;
    radio::OpenedInput input;
    std::vector<KeyGroup> keyGroups;
    std::unique_ptr<Display> shownOn;
    try {
        keyGroups = ParseKeyScript(options.keys);
        input = openInput(options);
        shownOn = openDisplay(options);
    } catch (const std::runtime_error& error) {
        return reportUsageError(error.what());
    }

    // The demodulator box on the serial port, or a real port's modem lines.
    std::optional<radio::DemodulatorLines> demodulator;
    pc::ModemLines* lines = input.serial.get();
    const radio::InputProgress* progress = input.serial.get();
    if (input.source) {
        demodulator.emplace(*input.source);
        lines = &*demodulator;
        progress = &*demodulator;
    }
    if (const radio::SignalMonitor* monitor = input.source ? input.source->monitor() : nullptr) {
        // Shown at first for the signals one tunes to; the demo's is there for F11.
        const bool tuned = !options.input.starts_with("demo");
        shownOn->showSpectrum(*monitor, tuned);
    }
    ObservedDisplay observed(*shownOn);
    std::optional<ModeTypist> typist = modeTypist(options.mode, input.source.get(), demodulator);
    if (typist) {
        observed.typist = &*typist;
    }
    std::optional<PictureCollector> collector;
    if (observer != nullptr && observer->picture) {
        collector.emplace(observer->picture);
        observed.collector = &*collector;
    }
    std::optional<PictureSaver> saver;
    if (!options.saveDirectory.empty()) {
        PictureNaming naming;
        if (options.time == TimeMode::Virtual && demodulator) {
            // Named by their start within the input, so that names sort in order.
            naming.inputStem = InputStem(options.input);
            naming.secondsIntoInput = [&demodulator](pc::MachineTime now) {
                const pc::MachineTime origin = demodulator->origin();
                return pc::secondsFromMachineTime(now > origin ? now - origin : 0);
            };
        }
        saver.emplace(options.saveDirectory, std::move(naming));
        observed.saver = &*saver;
    }
    // Log lines would land on the terminal display's screen; they follow once it is closed.
    HeldOutput log(stderr, shownOn->inTerminal() && isatty(STDERR_FILENO) != 0);
    std::optional<ReceivingStatus> feedback;
    if (options.time == TimeMode::Real && !options.quiet) {
        // The status line where standard error is a terminal that the screen is not shown on.
        const bool statusLine = isatty(STDERR_FILENO) != 0 && !shownOn->inTerminal();
        feedback.emplace(input.source ? input.source->monitor() : nullptr,
                         saver ? &*saver : nullptr, log.stream(), statusLine);
    }
    if (feedback) {
        observed.feedback = &*feedback;
    }
    Display* display = &observed;

    KeyFeeder keys(std::move(keyGroups));
    const bool endWhenScriptDone = !display->interactive();
    std::optional<ReceiverDone> receiverDone;
    if (options.endKeysOnceDrawn) {
        receiverDone.emplace(input.source.get(), demodulator ? &*demodulator : nullptr);
    }
    VirtualClock virtualClock(keys, *progress, endWhenScriptDone,
                              receiverDone ? &*receiverDone : nullptr);
    HostedVirtualClock hostedClock(virtualClock, observed);
    std::optional<RealtimeClock> realtimeClock;
    if (options.time == TimeMode::Real) {
        realtimeClock.emplace(keys, *progress, *display, endWhenScriptDone,
                              input.serial ? TimerWakes::EveryInterrupt : TimerWakes::InBatches);
    }

    pc::MachineSetup setup;
    setup.clock = realtimeClock ? static_cast<pc::MachineClock*>(&*realtimeClock) : &hostedClock;
    // Wired to both ports: the program reads the one its configuration names.
    setup.com1 = lines;
    setup.com2 = lines;
    setup.currentDirectory = options.directory.empty() ? "." : options.directory;
    if (options.privateConfiguration) {
        setup.heldDirectory = PrivateConfiguration();
    }
    const KeyWaitMessage keyWaitMessage(setup.currentDirectory, options.programParameters,
                                        options.privateConfiguration);
    setup.sharedDirectory = InstalledDataDirectory();
    setup.parameters = options.programParameters;
    setup.heapKb = options.heapKb;
    setup.monitor = {phosphorLight(options.monitor), &MonochromeMonitorWeights};
    pc::powerOn(setup);
    LoadDataSegment();
    keys.release(0, std::nullopt);
    if (realtimeClock) {
        realtimeClock->start();
    }

    int exitCode = 0;
    bool switchedOff = false;
    std::string stopMessage;
    std::vector<std::string> lastWords;
    try {
        program();
    } catch (const pc::ProgramEnd& end) {
        exitCode = end.exitCode;
        lastWords = NonBlankTextRows();
    } catch (const RunStopped& stopped) {
        stopMessage = stopped.waitingForKey ? keyWaitMessage.text() : stopped.message;
        exitCode = stopped.exitCode;
    } catch (const WindowClosed&) {
        exitCode = 0;
    } catch (const SwitchedOff& off) {
        exitCode = off.exitCode;
        switchedOff = true;
    }
    if (realtimeClock) {
        realtimeClock->stop();
    }
    if (observer != nullptr) {
        observer->inputEnd = progress->endedAt();
        observer->stoppedAt = pc::machineTime();
    }
    if (input.source && input.source->overruns() > 0) {
        std::fprintf(log.stream(),
                     "sstv: warning: %s delivered faster than it was read; audio was lost %llu "
                     "times\n",
                     options.input.c_str(),
                     static_cast<unsigned long long>(input.source->overruns()));
    }
    if (saver && !switchedOff) {
        saver->finish();
    }
    if (collector && !switchedOff) {
        collector->finish(receiverDone ? receiverDone->lastInputLine() : std::nullopt);
    }
    if (observer != nullptr) {
        observer->origin = demodulator ? demodulator->origin() : 0;
        if (typist) {
            observer->found = typist->found();
        }
    }
    if (feedback) {
        feedback->finish();
    }
    if (!stopMessage.empty()) {
        std::fprintf(log.stream(), "%s\n", stopMessage.c_str());
    }
    bool outputLost = saver && saver->failed() > 0;
    if (!options.snapshot.empty() && !switchedOff) {
        std::string reason;
        const SnapshotStatus status = WriteSnapshot(options.snapshot, &reason);
        if (status != SnapshotStatus::Written) {
            std::fprintf(log.stream(), "%s\n",
                         SnapshotWarning(status, options.snapshot, reason).c_str());
        }
        outputLost = outputLost || status == SnapshotStatus::WriteFailed;
    }
    pc::powerOff();
    const bool inTerminal = display->inTerminal();
    shownOn.reset();
    log.release();
    sayLastWords(lastWords, inTerminal);
    return exitCode == 0 && outputLost ? kOutputLostExitCode : exitCode;
}

int RunDemoWithoutDisplay(HostOptions options, Program program) {
    options.time = TimeMode::Virtual;
    options.display = DisplayMode::None;
    options.keys = kDemoKeys;
    options.snapshot = kDemoSnapshotFile;
    const std::filesystem::path directory = options.directory.empty() ? "." : options.directory;
    std::error_code ignored;
    options.privateConfiguration = !std::filesystem::exists(directory / kConfigFileName, ignored);
    // Notes of the host, as its log lines are: standard output is the program's own.
    std::fprintf(stderr,
                 "sstv: no display to open a window on; receiving the demo in virtual time%s\n",
                 options.privateConfiguration ? " with a VGA configuration of its own" : "");
    std::filesystem::remove(kDemoSnapshotFile, ignored);  // so that an old one is not reported
    const int exitCode = RunMachine(options, program);
    if (exitCode == 0 && std::filesystem::exists(kDemoSnapshotFile, ignored)) {
        const std::filesystem::path where = std::filesystem::absolute(kDemoSnapshotFile, ignored);
        std::fprintf(
            stderr, "sstv: the received picture is in %s\n",
            (where.empty() ? std::filesystem::path(kDemoSnapshotFile) : where).string().c_str());
    }
    return exitCode;
}

}  // namespace host

/*
 * Runs the receiver on one input, gathers the pictures it hands over, and after the run writes
 * each one as a PNG and describes it in a report line. What the look-ahead found supplies a
 * picture's start time, its signal measures and how sure its mode is; without a match the
 * receiver's own start time is used. The report is returned rather than printed, so the caller
 * decides when it appears, while failure messages go straight to standard error.
 */
#include "host/decode_command_input.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "host/picture_names.h"
#include "host/snapshot.h"
#include "mode/mode_table.h"

namespace host {
namespace {

constexpr int kNoPictureExitCode = 1;
constexpr const char* kInputForms[] = {"wav:", "pcm:", "lines:"};
// A picture the receiver started belongs to the look-ahead's picture whose tone began this
// shortly before: the start output and the capture's 31 ticks come some 25 ms into the tone.
const pc::MachineTime kStartMatch = pc::machineTimeFromSeconds(0.5);

std::string clockText(double seconds) {
    const long long tenths = static_cast<long long>(std::floor(std::max(0.0, seconds) * 10));
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%lld", tenths / 36000, tenths / 600 % 60,
                  tenths / 10 % 60, tenths % 10);
    return text;
}

// Puts the picture's start on the input's time scale by taking off run.origin, then looks for a
// found picture that began at or before it, by less than kStartMatch. If several fit, the last in
// run.found wins. The result points into run.found, so it must not outlive run; it is null if none
// fits.
const radio::PictureAhead* lookedAhead(const RunObserver& run, const ReceivedPicture& picture) {
    const pc::MachineTime started = picture.startedAtMachineTime - run.origin;
    const radio::PictureAhead* match = nullptr;
    for (const radio::PictureAhead& found : run.found) {
        if (found.begin <= started && started - found.begin < kStartMatch) {
            match = &found;
        }
    }
    return match;
}

}  // namespace

std::string DecodeInputForm(const std::string& input) {
    for (const char* form : kInputForms) {
        // rfind with position 0 tests only the beginning of the text, so a prefix further inside a
        // name does not count.
        if (input.rfind(form, 0) == 0) {
            return input;
        }
    }
    return "wav:" + input;
}

std::filesystem::path NumberedPictureFile(const std::filesystem::path& out, int n) {
    if (n <= 1) {
        return out;
    }
    std::filesystem::path file = out;
    // Only the last extension is split off: for n = 2, "dir/a.b.png" becomes "dir/a.b-2.png".
    file.replace_filename(out.stem().string() + "-" + std::to_string(n) + out.extension().string());
    return file;
}

HostOptions DecodeRunOptions(const DecodeJob& job) {
    HostOptions options;
    options.time = TimeMode::Virtual;
    options.display = DisplayMode::None;
    options.input = DecodeInputForm(job.input);
    options.privateConfiguration = true;
    // With no display nobody can type, so this script has to bring every key of the run, including
    // the Q that ends it.
    options.keys = "{Enter} @end q";
    options.endKeysOnceDrawn = true;
    options.mode = job.mode;
    options.rate = job.rate;
    return options;
}

DecodeOutcome DecodeInput(const DecodeJob& job, Program program) {
    DecodeOutcome outcome;
    const HostOptions options = DecodeRunOptions(job);
    std::vector<ReceivedPicture> pictures;
    RunObserver run;
    // The callback moves each picture into a vector of this function, which therefore has to stay
    // alive until RunMachine returns. Nothing is written to disk while the machine runs.
    run.picture = [&pictures](ReceivedPicture&& picture) {
        pictures.push_back(std::move(picture));
    };
    outcome.exitCode = RunMachine(options, program, &run);
    // A failed run returns its own exit code with an empty report, even if pictures had already
    // come in.
    if (outcome.exitCode != 0) {
        return outcome;
    }
    if (pictures.empty()) {
        std::fprintf(stderr, "sstv decode: %s: no picture starts in it\n", job.input.c_str());
        outcome.exitCode = kNoPictureExitCode;
        return outcome;
    }

    const std::string stem = InputStem(options.input);
    int cutShort = 0;
    int written = 0;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const ReceivedPicture& picture = pictures[i];
        // The mode number indexes both kModeTable and kModeKeys, so the two must keep the same
        // order.
        const ModeEntry& entry = kModeTable[static_cast<std::size_t>(picture.mode)];
        const char key = kModeKeys[static_cast<std::size_t>(picture.mode)];
        const radio::PictureAhead* found = lookedAhead(run, picture);
        // The look-ahead's inputBegin is preferred; otherwise it is the receiver's start counted
        // from run.origin, held at 0 for a start that is not after the origin.
        const double seconds = pc::secondsFromMachineTime(
            found != nullptr ? found->inputBegin
                             : (picture.startedAtMachineTime > run.origin
                                    ? picture.startedAtMachineTime - run.origin
                                    : 0));
        const bool whole = ReceivedToItsLastLine(picture);
        cutShort += whole ? 0 : 1;
        // In a directory that parallel jobs share, each picture takes a name of its own.
        std::filesystem::path file;
        std::string reason;
        bool saved = false;
        if (job.outPng) {
            file = NumberedPictureFile(*job.outPng, static_cast<int>(i) + 1);
            saved = WritePalettedPng(file, picture.area, &reason);
        } else {
            const std::string name = InputTimePictureName(stem, seconds, key);
            // Gives the n-th candidate path for this picture. The name carries the start time and
            // mode, and PictureFileChoice is also told whether the picture was cut short.
            const auto choice = [&](int n) {
                return PictureFileChoice(*job.saveDirectory, name, !whole, n);
            };
            const std::optional<std::filesystem::path> taken =
                WriteNewPalettedPng(choice, picture.area, &reason);
            saved = taken.has_value();
            // If no name could be taken, the first candidate stands in, so that the message below
            // still has a path to show.
            file = taken.value_or(choice(1));
        }
        if (!saved) {
            std::fprintf(stderr, "sstv decode: cannot write %s: %s\n", file.string().c_str(),
                         reason.c_str());
            // The loop goes on after a failed write, so the remaining pictures still get their
            // chance and their report lines.
            outcome.exitCode = 1;
        }
        written += saved ? 1 : 0;
        // A picture broken off where a longer mode would hold it too has a mode that is a guess.
        const bool sure = found != nullptr && found->mode == picture.mode && found->certain;
        // A mode set with --mode reads "given" even when the look-ahead agrees with it. In
        // automatic mode, "found" needs a match that is certain and names the same mode; anything
        // else is "assumed".
        const char* how = job.mode.kind == ModeChoice::Kind::Given ? "given"
                          : sure                                   ? "found"
                                                                   : "assumed";
        char measures[64] = "SNR - offset -";
        if (found != nullptr && found->measures.known) {
            std::snprintf(measures, sizeof measures, "SNR %.1f dB offset %+.0f Hz",
                          found->measures.snrDb, found->measures.offsetHz);
        }
        char line[512];
        std::snprintf(line, sizeof line, "%s %s mode %c %s lines %d of %d%s %s %s\n",
                      job.input.c_str(), clockText(seconds).c_str(), key, how,
                      picture.linesReceived, entry.sentLines, whole ? "" : " (cut short)", measures,
                      saved ? file.string().c_str() : "(not written)");
        outcome.report += line;
    }
    // The counts overlap, since a picture that was cut short is still written: three pictures, one
    // of them cut short and another not written, give "3 pictures, 1 cut short, 2 written".
    char summary[512];
    std::snprintf(summary, sizeof summary, "%s: %zu picture%s, %d cut short, %d written\n",
                  job.input.c_str(), pictures.size(), pictures.size() == 1 ? "" : "s", cutShort,
                  written);
    outcome.report += summary;
    return outcome;
}

}  // namespace host

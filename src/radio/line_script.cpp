#include "radio/line_script.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "radio/input_error.h"

namespace radio {
namespace {

struct Run {
    pc::MachineTime begin;  // the run covers source time [begin, next run's begin)
    DemodulatorOutputs outputs;
};

class LineScriptSource : public SignalSource {
public:
    // The last run is the idle state after the script's end.
    explicit LineScriptSource(std::vector<Run> runs) : runs_(std::move(runs)) {}

    DemodulatorOutputs outputsAt(pc::MachineTime t) override {
        // Reads come in time order, so the current run moves forward only.
        if (runs_[current_].begin > t) {
            current_ = 0;
        }
        while (current_ + 1 < runs_.size() && runs_[current_ + 1].begin <= t) {
            ++current_;
        }
        return runs_[current_].outputs;
    }

    std::optional<pc::MachineTime> endTime() const override { return runs_.back().begin; }

private:
    std::vector<Run> runs_;
    std::size_t current_ = 0;
};

constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// A field that is a whole number within [low, high], or nothing.
bool parseField(std::string_view field, uint64_t low, uint64_t high, uint64_t& value) {
    if (field.empty() || field.size() > 18) {
        return false;
    }
    value = 0;
    for (const char c : field) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value >= low && value <= high;
}

}  // namespace

std::unique_ptr<SignalSource> ParseLineScript(const std::string& text, const std::string& name) {
    constexpr uint64_t kMaxCount = uint64_t{1} << 40;
    std::vector<Run> runs;
    uint64_t ticks = 0;
    // Scripts of whole pictures run to hundreds of thousands of lines: split them by hand.
    std::string_view rest = text;
    for (int number = 1; !rest.empty(); ++number) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        line = line.substr(0, line.find('#'));
        std::vector<std::string_view> words;
        for (std::size_t i = 0; i < line.size();) {
            while (i < line.size() && IsBlank(line[i])) {
                ++i;
            }
            std::size_t j = i;
            while (j < line.size() && !IsBlank(line[j])) {
                ++j;
            }
            if (j > i) {
                words.push_back(line.substr(i, j - i));
            }
            i = j;
        }
        if (words.empty()) {
            continue;
        }
        uint64_t count = 0;
        uint64_t sync = 0;
        uint64_t start = 0;
        uint64_t level = 0;
        if (words.size() != 4 || !parseField(words[0], 1, kMaxCount, count) ||
            !parseField(words[1], 0, 1, sync) || !parseField(words[2], 0, 1, start) ||
            !parseField(words[3], 0, 15, level)) {
            throw InputError(name + ": line " + std::to_string(number) +
                             ": expected COUNT SYNC START LEVEL (COUNT >= 1, SYNC and START 0 or "
                             "1, LEVEL 0 to 15)");
        }
        runs.push_back(
            Run{ticks * kCaptureTickCycles,
                DemodulatorOutputs{static_cast<uint8_t>(sync), static_cast<uint8_t>(start),
                                   static_cast<uint8_t>(level)}});
        ticks += count;
    }
    runs.push_back(Run{ticks * kCaptureTickCycles, DemodulatorOutputs{}});
    return std::make_unique<LineScriptSource>(std::move(runs));
}

std::unique_ptr<SignalSource> LoadLineScript(const std::string& path) {
    std::error_code error;
    std::ifstream file(path, std::ios::binary);
    if (!file || std::filesystem::is_directory(path, error)) {
        throw InputError(path + ": cannot read the line script");
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) {
        throw InputError(path + ": cannot read the line script");
    }
    return ParseLineScript(text.str(), path);
}

}  // namespace radio

/*
 * Reads a text script of output levels and plays it back as a signal source. LineScriptReader cuts
 * the text into lines, adds up their tick counts and records a Run wherever the outputs change;
 * finish closes the list with an idle run and hands it to a LineScriptSource, which finds the run
 * for each time asked. ParseLineScript feeds the reader once and LoadLineScript feeds it chunk by
 * chunk, so the same limits and messages hold for both.
 */
#include "radio/line_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "radio/input_error.h"
#include "radio/tick_runs.h"

namespace radio {
namespace {

// A run stores no length, so the list must stay in rising order of begin. It does, because the
// first begins at 0 and every line adds at least one tick.
struct Run {
    pc::MachineTime begin;  // the run covers source time [begin, next run's begin)
    DemodulatorOutputs outputs;
};

// The list must hold at least one run, as reads index it unchecked; finish sees to that even for
// an empty script.
class LineScriptSource final : public SignalSource {
public:
    // The last run is the idle state after the script's end.
    explicit LineScriptSource(std::vector<Run> runs) : runs_(std::move(runs)) {}

    DemodulatorOutputs outputsAt(pc::MachineTime t) override {
        // Asked at every tick, and most ticks fall within the run of the one before.
        if (t >= runs_[current_].begin && t < currentEnd_) {
            return runs_[current_].outputs;
        }
        // Reads come in time order, so the current run moves forward only.
        if (runs_[current_].begin > t) {
            // An earlier time than the current run's begin starts the search again from the first
            // run, so a step back still gets the right outputs, only more slowly.
            current_ = 0;
        }
        // A run includes its own begin: with runs at 0, 300 and 500, time 499 stays in the second
        // and 500 moves to the third.
        while (current_ + 1 < runs_.size() && runs_[current_ + 1].begin <= t) {
            ++current_;
        }
        currentEnd_ = current_ + 1 < runs_.size() ? runs_[current_ + 1].begin : kNoEnd;
        return runs_[current_].outputs;
    }

    std::size_t outputsOnTicks(pc::MachineTime t, uint32_t step, std::size_t count,
                               uint8_t* packed) override {
        return EveryTickOf(*this, t, step, count, packed);
    }

    // The begin of the idle run, so an empty script ends at 0.
    std::optional<pc::MachineTime> endTime() const override { return runs_.back().begin; }

private:
    static constexpr pc::MachineTime kNoEnd = UINT64_MAX;
    std::vector<Run> runs_;
    std::size_t current_ = 0;
    pc::MachineTime currentEnd_ = 0;  // where the current run ends; 0 until the first read
};

constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

constexpr bool Same(DemodulatorOutputs a, DemodulatorOutputs b) {
    return a.sync == b.sync && a.start == b.start && a.level == b.level;
}

constexpr uint64_t kMaxCount = uint64_t{1} << 40;
// No sensible line comes near this; endless input without a newline (/dev/zero) is stopped here.
constexpr std::size_t kMaxLineLength = 4096;
// Entries kept in memory (16 bytes each): far beyond any picture's script.
constexpr std::size_t kMaxRuns = std::size_t{1} << 24;
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A field that is a whole number within [low, high], or nothing.
bool parseField(std::string_view field, uint64_t low, uint64_t high, uint64_t& value) {
    // Eighteen digits stay below 2^64, so the sum below cannot wrap before the range is tested.
    // Leading zeros count towards the eighteen.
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

// Takes the script piece by piece as it is read, holding only the entries and one line.
class LineScriptReader {
public:
    explicit LineScriptReader(std::string name) : name_(std::move(name)) {}

    // A piece may end anywhere in a line. After "10 1 0" the start waits in partial_, and a
    // following " 5\n" completes it as "10 1 0 5".
    void feed(std::string_view text) {
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            const std::string_view piece = text.substr(0, end);
            // Checked before anything is appended, so partial_ never grows past the limit. The
            // line is not yet counted by takeLine, hence number_ + 1.
            if (partial_.size() + piece.size() > kMaxLineLength) {
                failAt(number_ + 1,
                       "longer than " + std::to_string(kMaxLineLength) + " characters");
            }
            if (end == std::string_view::npos) {
                partial_.append(piece);
                return;
            }
            if (partial_.empty()) {
                takeLine(piece);
            } else {
                partial_.append(piece);
                takeLine(partial_);
                // Only after takeLine, whose view points into this string.
                partial_.clear();
            }
            text.remove_prefix(end + 1);
        }
    }

    std::unique_ptr<SignalSource> finish() {
        // The last line may lack its newline. The runs are moved out below, so the reader is good
        // for one script.
        if (!partial_.empty()) {
            takeLine(partial_);
        }
        // Added even if the script already ends in zeros, so that the end time comes after that
        // last run and not at its begin.
        runs_.push_back(Run{ticks_ * kCaptureTickCycles, DemodulatorOutputs{}});
        return std::make_unique<LineScriptSource>(std::move(runs_));
    }

private:
    [[noreturn]] void failAt(uint64_t number, const std::string& what) const {
        throw InputError(name_ + ": line " + std::to_string(number) + ": " + what);
    }

    void takeLine(std::string_view line) {
        ++number_;
        // The mark is noticed only to explain the error. It is not removed, so it becomes part of
        // the first word and the line fails, even one that otherwise holds just a comment.
        const bool marked = number_ == 1 && line.starts_with(kByteOrderMark);
        line = line.substr(0, line.find('#'));
        // One slot more than a valid line needs, so that a fifth word shows up as a wrong count;
        // words after it are not looked at.
        std::string_view words[5];
        std::size_t count = 0;
        for (std::size_t i = 0; i < line.size() && count < 5;) {
            while (i < line.size() && IsBlank(line[i])) {
                ++i;
            }
            std::size_t j = i;
            while (j < line.size() && !IsBlank(line[j])) {
                ++j;
            }
            if (j > i) {
                words[count++] = line.substr(i, j - i);
            }
            i = j;
        }
        // Blank and comment lines add no ticks but have been counted, which keeps the numbers in
        // messages true to the file.
        if (count == 0) {
            return;
        }
        uint64_t ticks = 0;
        uint64_t sync = 0;
        uint64_t start = 0;
        uint64_t level = 0;
        if (count != 4 || !parseField(words[0], 1, kMaxCount, ticks) ||
            !parseField(words[1], 0, 1, sync) || !parseField(words[2], 0, 1, start) ||
            !parseField(words[3], 0, 15, level)) {
            failAt(
                number_,
                std::string("expected COUNT SYNC START LEVEL (COUNT >= 1, SYNC and START 0 or 1, "
                            "LEVEL 0 to 15)") +
                    (marked ? "; the file begins with a UTF-8 byte-order mark: save it without one"
                            : ""));
        }
        const DemodulatorOutputs outputs{static_cast<uint8_t>(sync), static_cast<uint8_t>(start),
                                         static_cast<uint8_t>(level)};
        // Equal neighbours make one entry.
        if (runs_.empty() || !Same(runs_.back().outputs, outputs)) {
            if (runs_.size() >= kMaxRuns) {
                failAt(number_,
                       "more than " + std::to_string(kMaxRuns) + " changes of the outputs");
            }
            // Begins at the ticks of the lines before this one. "10 1 0 5", "20 1 0 5" and "5 0 0
            // 0" give two runs, at ticks 0 and 30.
            runs_.push_back(Run{ticks_ * kCaptureTickCycles, outputs});
        }
        // Added also when no run was made, which lengthens the run before.
        ticks_ += ticks;
    }

    std::string name_;
    std::vector<Run> runs_;
    uint64_t ticks_ = 0;
    uint64_t number_ = 0;  // lines taken
    std::string partial_;
};

}  // namespace

std::unique_ptr<SignalSource> ParseLineScript(const std::string& text, const std::string& name) {
    LineScriptReader reader(name);
    reader.feed(text);
    return reader.finish();
}

std::unique_ptr<SignalSource> LoadLineScript(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw InputError(path + ": cannot read the line script (" + std::strerror(errno) + ")");
    }
    struct stat st {};
    // Opening a directory for reading succeeds, so it has to be caught here.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw InputError(path + ": cannot read the line script (it is a directory)");
    }
    LineScriptReader reader(path);
    std::vector<char> chunk(kReadChunk);
    try {
        for (;;) {
            const ssize_t got = ::read(fd, chunk.data(), chunk.size());
            // A signal interrupted the read before any data came, so it is tried again.
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                throw InputError(path + ": cannot read the line script (" + std::strerror(errno) +
                                 ")");
            }
            if (got == 0) {
                break;
            }
            reader.feed(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
        }
    } catch (...) {
        ::close(fd);
        // The descriptor is a plain int that nothing else closes, and feed throws on a bad line as
        // well as read failing.
        throw;
    }
    ::close(fd);
    // Runs after the close, so an error in an unfinished last line leaves no descriptor open.
    return reader.finish();
}

}  // namespace radio

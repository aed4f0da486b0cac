/*
 * Turns the arguments after "decode" into one job per input and runs the jobs, either one after
 * another in this process or spread over child processes. The arguments pass the option table, the
 * operand rules and the output check in that order, and a problem in one of them ends the command
 * before anything is decoded. In the parallel case a child sends its report through a pipe and its
 * result as its exit status, and the parent holds a report back until those of the earlier inputs
 * are out. The command's exit code is the largest that its inputs gave.
 */
#include "host/decode_command.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "files/same_file.h"
#include "files/whole_file.h"
#include "host/arguments.h"
#include "host/decode_command_input.h"

namespace host {
namespace {

constexpr const char* kForm = "sstv decode";
// The defaults quoted in this text are not taken from the code: 11025 has to agree with
// DecodeArguments::rate, and "one per core" with what jobsFor makes of jobs == 0.
constexpr const char* kUsage =
    "usage: sstv decode IN... [OUT.png] [--save DIR] [--mode K|auto] [--jobs N] [--rate HZ]\n"
    "\n"
    "IN is a sound file, pcm:FILE, pcm:- or lines:FILE. With one input and OUT.png the pictures\n"
    "go to OUT.png, OUT-2.png, ...; with --save DIR every picture of every input goes to DIR.\n"
    "  --save DIR          the directory for the pictures, named by input, start and mode\n"
    "  --mode K|auto       L, M, H, C, K or X for every picture; auto (default): each\n"
    "                      picture's own mode, found from its line period and lines sent\n"
    "  --jobs N            inputs decoded at once (default: one per core)\n"
    "  --rate HZ           sample rate of pcm: inputs (default 11025)\n"
    "  -h, --help          this text\n"
    "  -V, --version       the program's version\n";
constexpr uint32_t kMaxJobs = 256;
// The progress line shows once the work has taken this long.
constexpr std::chrono::seconds kProgressAfter{2};

// Filled in two steps: the option table sets saveDirectory, mode, rate and jobs, then takeOperands
// sets inputs and outPng. Once takeOperands has found no problem, inputs is not empty, exactly one
// of outPng and saveDirectory is set, and outPng goes with a single input.
struct DecodeArguments {
    std::vector<std::string> inputs;
    std::optional<std::filesystem::path> outPng;
    std::optional<std::filesystem::path> saveDirectory;
    ModeChoice mode;
    uint32_t rate = 11025;
    int jobs = 0;  // 0: every core
};

// The handlers capture nothing, which lets them convert to the plain function pointer in Option.
// They run in command-line order, so an option given twice keeps its last value.
constexpr Option<DecodeArguments> kDecodeOptions[] = {
    {"--save", kTakesValue,
     [](DecodeArguments& o, const OptionValue& v) { o.saveDirectory = v.outputDirectory(); }},
    {"--mode", kTakesValue,
     [](DecodeArguments& o, const OptionValue& v) { o.mode = ParseModeChoice(v); }},
    {"--jobs", kTakesValue,
     [](DecodeArguments& o, const OptionValue& v) {
         // The lower bound of 1 keeps a typed 0 from being taken for the default 0, which means
         // every core.
         o.jobs = static_cast<int>(v.whole(1, kMaxJobs));
     }},
    {"--rate", kTakesValue,
     [](DecodeArguments& o, const OptionValue& v) {
         o.rate = static_cast<uint32_t>(v.sampleRate());
     }},
};

// The name has to be longer than the suffix, so a bare ".png" does not count, and the comparison
// is case-sensitive: "a.PNG" is taken as an input.
bool isPng(const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
}

// The operands: inputs, and OUT.png last. Returns a usage problem, if any.
std::optional<std::string> takeOperands(std::vector<std::string> operands, DecodeArguments& args) {
    // A lone operand stays an input even if it ends in .png. With "a.wav b.png" the last one
    // becomes outPng and is removed, so that only a.wav is moved into inputs below.
    if (operands.size() >= 2 && isPng(operands.back())) {
        args.outPng = operands.back();
        operands.pop_back();
    }
    args.inputs = std::move(operands);
    if (args.inputs.empty()) {
        return "expected an input (see sstv decode --help)";
    }
    if (!args.outPng && !args.saveDirectory) {
        return "expected OUT.png or --save DIR (see sstv decode --help)";
    }
    if (args.outPng && args.saveDirectory) {
        return "expected OUT.png or --save DIR, not both";
    }
    // The numbering of pictures starts over at OUT.png for each input, so a second input would be
    // given the same file names as the first.
    if (args.outPng && args.inputs.size() > 1) {
        return "OUT.png takes one input; for more, use --save DIR";
    }
    return std::nullopt;
}

// The path of an input that names a file, for the same-file check.
std::optional<std::filesystem::path> inputFile(const std::string& input) {
    // With the prefix put in first, there is a colon to cut at, and cutting at the first one keeps
    // later colons in the path: "rec.wav" becomes "wav:rec.wav" and gives "rec.wav", "lines:a:b"
    // gives "a:b", and "pcm:-" names no file.
    const std::string form = DecodeInputForm(input);
    const std::string path = form.substr(form.find(':') + 1);
    if (path.empty() || path == "-") {
        return std::nullopt;
    }
    return std::filesystem::path(path);
}

// Only OUT.png is examined here, because the handler of --save has already put its directory
// through outputDirectory(). The result is a message for ReportUsageError, or nothing if the run
// may go on.
std::optional<std::string> checkOutputs(const DecodeArguments& args) {
    if (args.outPng) {
        if (const files::WriteFailure failure = files::CheckOutputPlace(*args.outPng)) {
            return "cannot write " + args.outPng->string() + ": " + *failure;
        }
        for (const std::string& input : args.inputs) {
            const std::optional<std::filesystem::path> file = inputFile(input);
            if (file && files::SameFile(*file, *args.outPng)) {
                return args.outPng->string() + " is the input " + input +
                       "; refusing to overwrite it";
            }
        }
    }
    return std::nullopt;
}

DecodeJob jobFor(const DecodeArguments& args, const std::string& input) {
    DecodeJob job;
    job.input = input;
    job.outPng = args.outPng;
    job.saveDirectory = args.saveDirectory;
    job.mode = args.mode;
    job.rate = args.rate;
    return job;
}

// How many inputs are decoded at once: --jobs, else one for every core, never more than there are
// inputs (the cores are not even counted for one).
int jobsFor(const DecodeArguments& args) {
    const int inputs = static_cast<int>(args.inputs.size());
    if (inputs <= 1) {
        return inputs;
    }
    // hardware_concurrency() may return 0 when the number of cores is not known, hence the floor
    // of 1. With 8 cores and 3 inputs the result is 3; with --jobs 2 it is 2.
    const int wanted = args.jobs > 0
                           ? args.jobs
                           : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::min(wanted, inputs);
}

// A child process decoding one input; its report comes through a pipe.
struct Child {
    pid_t pid = -1;
    int reportFd = -1;
    std::string report;
    int exitCode = 0;
    bool done = false;
};

// Forks a child for the job and returns the parent's record of it. If the pipe or the fork fails,
// the record comes back already done, with exit code 1 and an empty report, so the caller's loop
// can pass over it without polling or waiting.
Child startChild(const DecodeJob& job, Program program) {
    // Text still buffered at the fork would be copied into the child and could come out twice.
    std::fflush(stdout);
    std::fflush(stderr);
    int fds[2];
    Child child;
    if (::pipe(fds) != 0) {
        child.done = true;
        child.exitCode = 1;
        std::fprintf(stderr, "sstv decode: %s: cannot start a job\n", job.input.c_str());
        return child;
    }
    child.pid = ::fork();
    if (child.pid == 0) {
        ::close(fds[0]);
        const DecodeOutcome outcome = DecodeInput(job, program);
        std::size_t at = 0;
        // A pipe may take fewer bytes than offered, so the rest is offered again from where the
        // last write stopped.
        while (at < outcome.report.size()) {
            const ssize_t n =
                ::write(fds[1], outcome.report.data() + at, outcome.report.size() - at);
            if (n <= 0) {
                break;
            }
            at += static_cast<std::size_t>(n);
        }
        // _exit() does not flush the stdio buffers, so messages on standard error are pushed out
        // first. It also keeps the child from returning into the parent's loop and from running
        // the parent's exit handlers.
        std::fflush(stderr);
        ::_exit(outcome.exitCode);
    }
    ::close(fds[1]);
    if (child.pid < 0) {
        ::close(fds[0]);
        child.done = true;
        child.exitCode = 1;
        std::fprintf(stderr, "sstv decode: %s: cannot start a job\n", job.input.c_str());
        return child;
    }
    child.reportFd = fds[0];
    return child;
}

// Reads what the child has written; once its pipe closes, waits for its exit code.
void collect(Child& child) {
    char buffer[4096];
    const ssize_t n = ::read(child.reportFd, buffer, sizeof buffer);
    if (n > 0) {
        child.report.append(buffer, static_cast<std::size_t>(n));
        return;
    }
    if (n < 0 && errno == EINTR) {
        return;
    }
    ::close(child.reportFd);
    int status = 0;
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit code of its own and counts as a failure with 1.
    child.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    child.done = true;
}

// A line on standard error that is redrawn in place, and only if standard error is a terminal. The
// destructor wipes it, so nothing of it remains once the decoding is over.
class Progress {
public:
    explicit Progress(std::size_t total)
        : total_(total), begin_(std::chrono::steady_clock::now()), shown_(::isatty(2) == 1) {}
    ~Progress() {
        if (drawn_) {
            std::fprintf(stderr, "\r\033[K");
        }
    }
    void update(std::size_t done) {
        const auto elapsed = std::chrono::steady_clock::now() - begin_;
        // Leaving at done == 0 also keeps the division below from dividing by zero, and done <
        // total_ keeps the unsigned subtraction from wrapping.
        if (!shown_ || elapsed < kProgressAfter || done == 0 || done >= total_) {
            return;
        }
        const double seconds = std::chrono::duration<double>(elapsed).count();
        // Assumes that the remaining inputs take as long on average as the finished ones: 3 of 10
        // done after 6 s gives 6 / 3 * 7 = 14 s left.
        const double left =
            seconds / static_cast<double>(done) * static_cast<double>(total_ - done);
        std::fprintf(stderr, "\rsstv decode: %zu of %zu inputs done, about %.0f s left\033[K", done,
                     total_, left);
        drawn_ = true;
    }

private:
    std::size_t total_;
    std::chrono::steady_clock::time_point begin_;
    bool shown_;
    bool drawn_ = false;
};

// Up to `jobs` children at once; reports printed in input order as soon as they are in.
int decodeInParallel(const DecodeArguments& args, int jobs, Program program) {
    std::vector<Child> children(args.inputs.size());
    std::size_t started = 0;
    std::size_t printed = 0;
    std::size_t done = 0;
    int exitCode = 0;
    Progress progress(args.inputs.size());
    while (printed < children.size()) {
        std::vector<pollfd> polls;
        // polled[k] is the index of the child behind polls[k]; the two differ as soon as an
        // earlier child is done.
        std::vector<std::size_t> polled;
        std::size_t running = 0;
        for (std::size_t i = 0; i < started; ++i) {
            if (!children[i].done) {
                ++running;
                polls.push_back({children[i].reportFd, POLLIN, 0});
                polled.push_back(i);
            }
        }
        // Starts one child per pass and goes round again, so that the poll list is rebuilt with
        // the new pipe before anything waits on it.
        if (running < static_cast<std::size_t>(jobs) && started < children.size()) {
            children[started] = startChild(jobFor(args, args.inputs[started]), program);
            ++started;
            continue;
        }
        // The wait ends after 250 ms at the latest, so the progress line keeps moving while the
        // children are silent.
        if (!polls.empty() && ::poll(polls.data(), polls.size(), 250) > 0) {
            for (std::size_t k = 0; k < polls.size(); ++k) {
                // Any event counts, not just POLLIN: a pipe that closes with nothing left to read
                // may report only POLLHUP, and collect has to see that end to reap the child.
                if (polls[k].revents != 0) {
                    collect(children[polled[k]]);
                    done += children[polled[k]].done ? 1 : 0;
                }
            }
        }
        // If input 2 finishes before input 1, its report stays in its slot until input 1 has been
        // printed; then both go out in the same pass.
        while (printed < started && children[printed].done) {
            std::fputs(children[printed].report.c_str(), stdout);
            std::fflush(stdout);
            exitCode = std::max(exitCode, children[printed].exitCode);
            ++printed;
        }
        progress.update(done);
    }
    return exitCode;
}

}  // namespace

int RunDecodeCommand(int argc, const char* const* argv, Program program) {
    DecodeArguments args;
    CommandLine line;
    if (const std::optional<int> done =
            ReadCommandLine(kForm, kUsage, std::span(argv, static_cast<std::size_t>(argc)),
                            kDecodeOptions, args, line)) {
        return *done;
    }
    if (const std::optional<std::string> problem = takeOperands(line.operands, args)) {
        return ReportUsageError(kForm, *problem);
    }
    if (const std::optional<std::string> problem = checkOutputs(args)) {
        return ReportUsageError(kForm, *problem);
    }
    const int jobs = jobsFor(args);
    // A single job needs no child process: the inputs are decoded here in turn, and each report is
    // printed as soon as its input is done.
    if (jobs > 1) {
        return decodeInParallel(args, jobs, program);
    }
    int exitCode = 0;
    for (const std::string& input : args.inputs) {
        const DecodeOutcome outcome = DecodeInput(jobFor(args, input), program);
        std::fputs(outcome.report.c_str(), stdout);
        std::fflush(stdout);
        exitCode = std::max(exitCode, outcome.exitCode);
    }
    return exitCode;
}

}  // namespace host

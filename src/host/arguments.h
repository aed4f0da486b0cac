#pragma once
// The command-line toolkit that the three forms share (sstv, sstv encode, sstv decode). A form is
// a table of options; every option takes "--name VALUE" and "--name=VALUE", a flag takes no
// value, and -h and -V are --help and --version in every form. Arguments that are no option are
// the form's operands, in order.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace host {

constexpr int kUsageExitCode = 2;

// A bad command line; the message is one line, without the program's name.
class OptionsError : public std::runtime_error {
public:
    explicit OptionsError(const std::string& message) : std::runtime_error(OneLine(message)) {}

    // Control characters written out (\x0a), so that the message stays one line whatever was
    // typed.
    static std::string OneLine(const std::string& text);
};

// The value an option was given, and the checks that options share. Every check throws
// OptionsError with a message that names the option.
struct OptionValue {
    std::string name;  // with its "--"
    std::string text;

    [[noreturn]] void fail(const std::string& what) const;
    uint32_t whole(uint32_t low, uint32_t high) const;
    // A rate that the encoder and the demodulator both take.
    int sampleRate() const;
    // A mode's key letter, in either case: the mode number.
    int mode() const;
    // The index of the choice that the text names.
    std::size_t oneOf(std::initializer_list<std::string_view> choices) const;
    // The text, if it names an existing directory.
    const std::string& directory() const;
    // The text, if it names a file that could be written now (files/whole_file.h).
    const std::string& outputFile() const;
    // The text, if it names a directory that new files can be written into.
    const std::string& outputDirectory() const;
};

inline constexpr bool kFlag = false;
inline constexpr bool kTakesValue = true;

// One line of a form's table: {"--rate", kTakesValue, [](Options& o, const OptionValue& v) {...}}.
// A flag's apply gets an empty text.
template <typename Options>
struct Option {
    std::string_view name;  // with its "--"
    bool takesValue;
    void (*apply)(Options& options, const OptionValue& value);
};

// What every form has beside its own options.
struct CommandLine {
    bool help = false;
    bool version = false;
    std::vector<std::string> operands;
};

// One argument as written: an option's name and the value after its "=", or an operand.
struct Argument {
    bool isOption = false;
    std::string name;  // the option's name (-h and -V spelt out), or the operand
    std::optional<std::string> attachedValue;
};
Argument SplitArgument(std::string_view text);

// Takes --help and --version; returns false for any other name.
bool TakeCommonOption(CommandLine& line, const Argument& argument);
[[noreturn]] void FailUnknownOption(const std::string& name);
// The value of an option that takes one: after its "=", or the next argument.
std::string TakeValue(const Argument& argument, std::span<const char* const> args,
                      std::size_t& next);

// Parses args into options (through the table) and operands; throws OptionsError.
template <typename Options, std::size_t N>
CommandLine ParseArguments(std::span<const char* const> args, const Option<Options> (&table)[N],
                           Options& options) {
    CommandLine line;
    for (std::size_t next = 0; next < args.size();) {
        const Argument argument = SplitArgument(args[next++]);
        if (!argument.isOption) {
            line.operands.push_back(argument.name);
            continue;
        }
        if (TakeCommonOption(line, argument)) {
            continue;
        }
        const Option<Options>* option = nullptr;
        for (const Option<Options>& candidate : table) {
            if (candidate.name == argument.name) {
                option = &candidate;
            }
        }
        if (option == nullptr) {
            FailUnknownOption(argument.name);
        }
        OptionValue value{argument.name, ""};
        if (option->takesValue) {
            value.text = TakeValue(argument, args, next);
        } else if (argument.attachedValue) {
            value.fail("takes no value");
        }
        option->apply(options, value);
    }
    return line;
}

// A form's answer to --help (its usage) or --version, on standard output; true if it gave one.
bool AnswerHelpOrVersion(const CommandLine& line, std::string_view usage);

// One line on standard error, "FORM: MESSAGE"; returns kUsageExitCode.
int ReportUsageError(std::string_view form, std::string_view message);

// A form's start: parses its command line, answers --help and --version, reports a bad command
// line. Returns the exit code if the form is done with that, or nothing if it goes on.
template <typename Options, std::size_t N>
std::optional<int> ReadCommandLine(std::string_view form, std::string_view usage,
                                   std::span<const char* const> args,
                                   const Option<Options> (&table)[N], Options& options,
                                   CommandLine& line) {
    try {
        line = ParseArguments(args, table, options);
    } catch (const OptionsError& error) {
        return ReportUsageError(form, error.what());
    }
    if (AnswerHelpOrVersion(line, usage)) {
        return 0;
    }
    return std::nullopt;
}

}  // namespace host

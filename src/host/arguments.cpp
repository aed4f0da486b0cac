/*
 * Takes command-line words apart, checks the values given to options and reports wrong usage. A
 * word first goes through SplitArgument; the resulting name is matched against the common options,
 * and a value comes from behind the "=" or from the following word. An OptionValue then converts
 * or checks that text. Rejections on the way are thrown as OptionsError, so a value that is
 * returned has passed its check.
 */
#include "host/arguments.h"

#include <cstdio>
#include <filesystem>

#include "files/whole_file.h"
#include "mode/mode_table.h"
#include "radio/sample_rate.h"

namespace host {
namespace {

constexpr const char* kVersionText = "sstv " SSTV_VERSION;

}  // namespace

std::string OptionsError::OneLine(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // Unsigned, so that the bytes of UTF-8 letters are not negative and pass unchanged. Only
        // control characters are escaped: a line feed becomes \x0a, which keeps the message on one
        // line.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

// Digits only, and few enough that any limit of ours can be compared without overflow.
std::optional<uint64_t> wholeNumber(const std::string& text) {
    // This has to precede stoull, which by itself accepts leading blanks, a sign and trailing
    // text. Leading zeros count towards the 12 characters.
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != text.npos) {
        return std::nullopt;
    }
    return std::stoull(text);
}

}  // namespace

void OptionValue::fail(const std::string& what) const {
    throw OptionsError(name + ": " + what);
}

uint32_t OptionValue::whole(uint32_t low, uint32_t high) const {
    const std::optional<uint64_t> number = wholeNumber(text);
    // Compared in 64 bits before the cast, which would turn 4294967297 into 1.
    if (!number || *number < low || *number > high) {
        fail("expected a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
             ", not " + quoted(text));
    }
    return static_cast<uint32_t>(*number);
}

int OptionValue::sampleRate() const {
    const std::optional<uint64_t> number = wholeNumber(text);
    if (!number || !radio::SampleRateSupported(static_cast<long long>(*number))) {
        fail("expected a sample rate from " + radio::SampleRateRange() + ", not " + quoted(text));
    }
    return static_cast<int>(*number);
}

int OptionValue::mode() const {
    const int number = ModeForLetter(text);
    if (number < 0) {
        fail(std::string("expected ") + kModeLetterList + ", not " + quoted(text));
    }
    return number;
}

// The result is the position in the list, so the caller's order of choices carries meaning. The
// list for the message grows during the search: three choices read "a, b or c".
std::size_t OptionValue::oneOf(std::initializer_list<std::string_view> choices) const {
    std::size_t index = 0;
    std::string list;
    for (const std::string_view choice : choices) {
        if (choice == text) {
            return index;
        }
        list += (index == 0                    ? ""
                 : index + 1 == choices.size() ? " or "
                                               : ", ") +
                std::string(choice);
        ++index;
    }
    fail("expected " + list + ", not " + quoted(text));
}

const std::string& OptionValue::directory() const {
    std::error_code error;
    // With the error argument a path that cannot be examined counts as no directory, instead of
    // throwing a filesystem error past the option's own message.
    if (!std::filesystem::is_directory(text, error)) {
        fail(quoted(text) + " is not a directory");
    }
    return text;
}

const std::string& OptionValue::outputFile() const {
    if (const files::WriteFailure place = files::CheckOutputPlace(text)) {
        fail("cannot write " + quoted(text) + " (" + *place + ")");
    }
    return text;
}

const std::string& OptionValue::outputDirectory() const {
    // `--save pictures` on a first run: the directory is made, but not a missing path to it.
    std::error_code error;
    // symlink_status does not follow links, so a dangling link counts as existing and is left for
    // directory() to reject. create_directory also returns false, but without an error, when the
    // directory has appeared in the meantime; hence the test of error.
    if (!std::filesystem::exists(std::filesystem::symlink_status(text, error)) &&
        !std::filesystem::create_directory(text, error) && error) {
        fail("cannot make the directory " + quoted(text) + " (" + error.message() + ")");
    }
    directory();
    if (const files::WriteFailure place = files::CheckOutputDirectory(text)) {
        fail("cannot write pictures into " + quoted(text) + " (" + *place + ")");
    }
    return text;
}

Argument SplitArgument(std::string_view text) {
    if (text == "-h") {
        return {true, "--help", std::nullopt};
    }
    if (text == "-V") {
        return {true, "--version", std::nullopt};
    }
    // Any other word, even one with a single hyphen, is handed on whole as no option.
    if (!text.starts_with("--")) {
        return {false, std::string(text), std::nullopt};
    }
    // Only the first "=" divides: "--save=a=b" has the value "a=b". "--save=" has an empty value,
    // which is not the same as none.
    const std::size_t equals = text.find('=');
    if (equals == text.npos) {
        return {true, std::string(text), std::nullopt};
    }
    return {true, std::string(text.substr(0, equals)), std::string(text.substr(equals + 1))};
}

bool TakeCommonOption(CommandLine& line, const Argument& argument) {
    bool* flag = argument.name == "--help"      ? &line.help
                 : argument.name == "--version" ? &line.version
                                                : nullptr;
    if (flag == nullptr) {
        return false;
    }
    // Tested only once the name has matched, so other options with a value go back to the caller
    // with false.
    if (argument.attachedValue) {
        throw OptionsError(argument.name + ": takes no value");
    }
    *flag = true;
    return true;
}

void FailUnknownOption(const std::string& name) {
    throw OptionsError("unknown option " + quoted(name) + " (see --help)");
}

std::string TakeValue(const Argument& argument, std::span<const char* const> args,
                      std::size_t& next) {
    if (argument.attachedValue) {
        return *argument.attachedValue;
    }
    if (next >= args.size()) {
        throw OptionsError(argument.name + ": a value is missing");
    }
    // The index moves only when a following word is used up, so the caller goes on behind it. That
    // word is taken as it stands, even if it begins with "--".
    return args[next++];
}

bool AnswerHelpOrVersion(const CommandLine& line, std::string_view usage) {
    // Help wins when both were asked for.
    if (line.help) {
        std::fwrite(usage.data(), 1, usage.size(), stdout);
        return true;
    }
    if (line.version) {
        std::puts(kVersionText);
        return true;
    }
    return false;
}

int ReportUsageError(std::string_view form, std::string_view message) {
    // The views need not end in NUL, so their lengths are passed along, as the int that "%.*s"
    // requires.
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(form.size()), form.data(),
                 static_cast<int>(message.size()), message.data());
    return kUsageExitCode;
}

}  // namespace host

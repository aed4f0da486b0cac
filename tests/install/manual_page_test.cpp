// The manual page describes every option and input form that the program's help lists, in all
// three forms of the command.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "support/shell_command.h"

namespace {

using testing_support::RunShell;
using testing_support::ShellWord;

std::string ManualPageSource() {
    std::ostringstream text;
    text << std::ifstream(std::string(SSTV_SOURCE_DIR) + "/docs/sstv.1.scd").rdbuf();
    return text.str();
}

std::string HelpOfEveryForm() {
    std::string help;
    for (const char* form : {"", "encode ", "decode "}) {
        help += RunShell(ShellWord(SSTV_BINARY) + " " + form + "--help").output;
    }
    return help;
}

std::set<std::string> Matches(const std::string& text, const std::regex& pattern) {
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it) {
        found.insert((*it)[1]);
    }
    return found;
}

// The lines that begin an entry of a list: the terms in bold.
std::string EntryLines(const std::string& page) {
    std::istringstream lines(page);
    std::string entries;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("*")) {
            entries += line + "\n";
        }
    }
    return entries;
}

TEST(ManualPage, DescribesEveryOptionOfTheHelp) {
    const std::string entries = EntryLines(ManualPageSource());
    const std::set<std::string> options =
        Matches(HelpOfEveryForm(), std::regex(R"((?:^|[\s,\[])(--[a-z][a-z-]*|-[a-zA-Z])\b)"));
    ASSERT_GE(options.size(), 10u) << "the help lists the options";
    for (const std::string& option : options) {
        // As an entry that describes it, not only mentioned somewhere.
        EXPECT_NE(entries.find("*" + option + "*"), std::string::npos)
            << option << " is listed by --help but has no entry in docs/sstv.1.scd";
    }
}

TEST(ManualPage, DescribesEveryInputForm) {
    const std::string page = ManualPageSource();
    // The forms in --input's help line: demo[:MODE], lines:FILE, audio[:DEVICE] ...
    const std::set<std::string> forms =
        Matches(HelpOfEveryForm(), std::regex("\\b([a-z]+)(?:\\[:|:[A-Z-])"));
    ASSERT_GE(forms.size(), 5u);
    for (const std::string& form : forms) {
        EXPECT_NE(page.find("*" + form), std::string::npos)
            << "--input " << form << " is not described in docs/sstv.1.scd";
    }
}

}  // namespace

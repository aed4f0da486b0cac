/*
 * Checks how the command line becomes HostOptions: defaults, both ways of writing a value, what is
 * left over for the program, and what is refused. Parse stands in for main by putting the program
 * name in front. Refusals arrive as OptionsError, whose text must fit on one line. Output places
 * are tried against real files, directories and a looping link, because parsing already looks at
 * the disk.
 */
#include "host/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

host::HostOptions Parse(std::vector<const char*> args) {
    // ParseOptions expects the program name first, as main receives it. The list is taken by value
    // so that it can be inserted here.
    args.insert(args.begin(), "sstv");
    return host::ParseOptions(static_cast<int>(args.size()), args.data());
}

TEST(HostOptions, ProgramParametersAreEverythingThatIsNoOption) {
    // The value may follow as the next argument or after an equals sign. /c has no leading dashes
    // and so goes to the program, in its original order with second.
    const auto o = Parse({"--time", "virtual", "/c", "--display=none", "second"});
    EXPECT_EQ(o.time, host::TimeMode::Virtual);
    EXPECT_EQ(o.display, host::DisplayMode::None);
    EXPECT_EQ(o.programParameters, (std::vector<std::string>{"/c", "second"}));
    EXPECT_EQ(o.input, "demo");
    EXPECT_EQ(o.heapKb, 400u);
}

TEST(HostOptions, EveryDisplayIsNamedAndTheDefaultIsLeftToTheHost) {
    EXPECT_EQ(Parse({}).display, host::DisplayMode::Auto);
    EXPECT_EQ(Parse({"--display", "window"}).display, host::DisplayMode::Window);
    EXPECT_EQ(Parse({"--display=terminal"}).display, host::DisplayMode::Terminal);
    EXPECT_EQ(Parse({"--display", "none"}).display, host::DisplayMode::None);
}

TEST(HostOptions, ValuesAreTaken) {
    const auto o =
        Parse({"--input", "lines:x.txt", "--keys", "{Enter} q", "--heap-kb", "64", "--dir", "."});
    EXPECT_EQ(o.input, "lines:x.txt");
    EXPECT_EQ(o.keys, "{Enter} q");
    EXPECT_EQ(o.heapKb, 64u);
    EXPECT_EQ(o.directory, ".");
    EXPECT_EQ(Parse({}).monitor, host::Phosphor::White);
    EXPECT_EQ(Parse({"--monitor", "green"}).monitor, host::Phosphor::Green);
    EXPECT_EQ(Parse({"--monitor=amber"}).monitor, host::Phosphor::Amber);
}

TEST(HostOptions, BadOptionsAndValuesAreRefused) {
    // These cover an unknown option, words outside a fixed set, numbers out of range or with
    // trailing letters, directories that do not exist, and an option at the end without its value.
    const std::vector<std::vector<const char*>> bad = {
        {"--frobnicate"},
        {"--time", "slow"},
        {"--display", "tv"},
        {"--heap-kb", "0"},
        {"--heap-kb", "577"},
        {"--heap-kb", "12k"},
        {"--dir", "/nonexistent-dir-for-test"},
        {"--input"},
        {"--snapshot", "/nonexistent-dir/x.png"},
        {"--rate", "100"},
        {"--monitor", "blue"},
    };
    for (const auto& args : bad) {
        EXPECT_THROW(Parse(args), host::OptionsError) << args[0];
    }
}

struct OutputPlaceCase {
    const char* option;
    std::string value;  // under a scratch directory with a file, a directory and a symlink loop
    std::string says;   // in the message; empty: taken
};

// Outputs are checked before the machine starts, with the reason in the one line.
TEST(HostOptions, OutputPlacesAreCheckedBeforeTheRun) {
    const testing_support::ScratchDirectory dir;
    testing_support::WriteText(dir / "file.txt", "x");
    fs::create_directory(dir / "sub");
    // The link points to itself, so following it never arrives anywhere.
    fs::create_symlink("loop", dir / "loop");
    // A snapshot needs an existing parent directory and must not name a directory itself. A save
    // place may be an existing directory or a new name in one.
    const OutputPlaceCase cases[] = {
        {"--snapshot", "new.png", ""},
        {"--snapshot", "sub/new.png", ""},
        {"--snapshot", "sub", "Is a directory"},
        {"--snapshot", "none/new.png", "No such file"},
        {"--snapshot", "file.txt/new.png", "Not a directory"},
        {"--snapshot", "loop/new.png", "Too many levels of symbolic links"},
        {"--snapshot", std::string(256, 'n') + ".png", "File name too long"},
        {"--save", "sub", ""},
        {"--save", "new", ""},
        {"--save", "none/new", "No such file"},
        {"--save", "file.txt", "is not a directory"},
        {"--save", "loop", "is not a directory"},
    };
    for (const OutputPlaceCase& c : cases) {
        const std::string value = (dir / c.value).string();
        // A named string, because Parse gets only a pointer into it.
        const std::string option = std::string(c.option) + "=" + value;
        try {
            Parse({option.c_str()});
            // Getting here means the place was taken, which is right only for cases with an empty
            // reason.
            EXPECT_EQ(c.says, "") << option << " was taken";
        } catch (const host::OptionsError& error) {
            const std::string message = error.what();
            // Needed on its own: searching for an empty reason succeeds in any message, so the
            // next check would let a wrongly refused place through.
            EXPECT_NE(c.says, "") << option << ": " << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
    // The check creates the missing --save directory, hence new in the list, but leaves no new.png
    // behind for the snapshot it accepted.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"file.txt", "loop", "new", "sub"}));
}

}  // namespace

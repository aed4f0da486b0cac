// The three command-line forms (sstv, sstv encode, sstv decode) as a user meets them: the same
// option syntax, -h and -V everywhere, and every refusal one line on standard error with code 2.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_directory.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

class CommandLine : public testing::Test {
protected:
    void SetUp() override {
        directory_ = testing_support::TestScratchPath("sstv-command-line");
        // Clears whatever already lies at this path, so that each test starts in an empty
        // directory and names such as in.wav or missing.png in the tables below refer to no file.
        fs::remove_all(directory_);
        fs::create_directories(directory_);
    }
    void TearDown() override { fs::remove_all(directory_); }

    // Runs the binary in the directory with no display; each argument is quoted for the shell.
    Outcome Run(const std::vector<std::string>& arguments) const {
        // Single quotes keep the shell from splitting or expanding an argument, as long as the
        // argument holds no single quote itself; none in the tables does. As the last command
        // after &&, the binary decides the shell's exit status.
        std::string command = "cd '" + directory_.string() +
                              "' && env -u DISPLAY -u WAYLAND_DISPLAY '" + SSTV_BINARY + "'";
        for (const std::string& argument : arguments) {
            command += " '" + argument + "'";
        }
        // Both redirections truncate, so a later Run in the same test sees no text of the one
        // before. Standard input is empty, so a read from it ends at once instead of waiting for a
        // terminal.
        command += " > out.txt 2> err.txt < /dev/null";
        const int status = std::system(command.c_str());
        // system() returns a wait status, not the exit code: on Linux code 2 comes back as 512,
        // and WEXITSTATUS takes the 2 out of it. The files are read only now, after the shell has
        // finished.
        return {WEXITSTATUS(status), Read("out.txt"), Read("err.txt")};
    }

    // An empty or missing file gives an empty string: inserting no characters only sets the
    // stream's fail bit, and str() still works.
    std::string Read(const std::string& name) const {
        std::ostringstream text;
        text << std::ifstream(directory_ / name).rdbuf();
        return text.str();
    }

    fs::path directory_;
};

TEST_F(CommandLine, HelpAndVersionAnswerInEveryForm) {
    struct Case {
        std::vector<std::string> arguments;
        std::string output;
    };
    // The row with in.wav passes only if help is answered without needing the input, as that file
    // does not exist. SSTV_VERSION has to be a string literal, because it is joined to its
    // neighbours at compile time.
    const Case cases[] = {
        {{"-h"}, "usage: sstv [host options]"},
        {{"--help"}, "usage: sstv [host options]"},
        {{"-V"}, "sstv " SSTV_VERSION "\n"},
        {{"--version"}, "sstv " SSTV_VERSION "\n"},
        {{"encode", "-h"}, "usage: sstv encode IN.png OUT.wav"},
        {{"encode", "--help"}, "usage: sstv encode IN.png OUT.wav"},
        {{"encode", "-V"}, "sstv " SSTV_VERSION "\n"},
        {{"decode", "-h"}, "usage: sstv decode IN... [OUT.png]"},
        {{"decode", "in.wav", "--help"}, "usage: sstv decode IN... [OUT.png]"},
        {{"decode", "--version"}, "sstv " SSTV_VERSION "\n"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Run(c.arguments);
        const std::string what = testing::PrintToString(c.arguments);
        EXPECT_EQ(outcome.code, 0) << what;
        // Only the beginning is compared, which leaves the help text free to go on after its usage
        // line.
        EXPECT_TRUE(outcome.out.starts_with(c.output)) << what << ": " << outcome.out;
        EXPECT_EQ(outcome.err, "") << what;
    }
}

TEST_F(CommandLine, RefusalsAreOneLineNamingTheOptionWithCodeTwo) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;  // the whole line on standard error
    };
    // Several rows name a.png or a.wav, which do not exist, and still expect a message about an
    // option: the arguments have to be checked before the files. The rate rows lie just outside
    // the range, at 7999 and 192001.
    const Case cases[] = {
        {{"--help=1"}, "sstv: --help: takes no value"},
        {{"encode", "--version=yes"}, "sstv encode: --version: takes no value"},
        {{"--frobnicate"}, "sstv: unknown option '--frobnicate' (see --help)"},
        {{"encode", "a.png", "b.wav", "--loud"},
         "sstv encode: unknown option '--loud' (see --help)"},
        {{"decode", "a.wav", "b.png", "--fast=1"},
         "sstv decode: unknown option '--fast' (see --help)"},
        {{"--time"}, "sstv: --time: a value is missing"},
        {{"encode", "a.png", "b.wav", "--mode"}, "sstv encode: --mode: a value is missing"},
        {{"--time=slow"}, "sstv: --time: expected real or virtual, not 'slow'"},
        {{"--display", "tv"}, "sstv: --display: expected window, terminal or none, not 'tv'"},
        {{"--heap-kb=12k"}, "sstv: --heap-kb: expected a whole number from 1 to 576, not '12k'"},
        {{"--rate=7999"},
         "sstv: --rate: expected a sample rate from 8000 to 192000 Hz, not '7999'"},
        {{"encode", "a.png", "b.wav", "--mode=L", "--rate", "192001"},
         "sstv encode: --rate: expected a sample rate from 8000 to 192000 Hz, not '192001'"},
        {{"encode", "a.png", "b.wav", "--mode=Q"},
         "sstv encode: --mode: expected L, M, H, C, K or X, not 'Q'"},
        {{"decode", "--mode", "cc", "a.wav", "b.png"},
         "sstv decode: --mode: expected L, M, H, C, K, X or auto, not 'cc'"},
        {{"--display=none", "--input", "demo:q"},
         "sstv: --input: expected demo or demo:K with K one of L, M, H, C, K or X, not 'demo:q'"},
        {{"--input=lines:"}, "sstv: --input: a name is missing after 'lines:' (lines:FILE)"},
        {{"--input", "wav:"}, "sstv: --input: a name is missing after 'wav:' (wav:FILE)"},
        {{"--input", "pcm:"}, "sstv: --input: a name is missing after 'pcm:' (pcm:FILE or pcm:-)"},
        {{"decode", "lines:", "b.png"},
         "sstv: --input: a name is missing after 'lines:' (lines:FILE)"},
        {{"encode", "a.png"}, "sstv encode: expected IN.png and OUT.wav (see sstv encode --help)"},
        {{"encode", "a.png", "b.wav"}, "sstv encode: --mode L|M|H|C|K|X is required"},
        {{"decode", "a.wav"},
         "sstv decode: expected OUT.png or --save DIR (see sstv decode --help)"},
        // The mode letter is taken in either case and with "=": the refusal is the missing file.
        {{"encode", "missing.png", "b.wav", "--mode=c"}, "sstv encode: missing.png"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Run(c.arguments);
        const std::string what = testing::PrintToString(c.arguments);
        EXPECT_EQ(outcome.code, 2) << what;
        // Exactly one newline: this fails for a second line, such as a usage text, and also for a
        // message without its line end.
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        // A prefix is enough, since the last row gives only the file name and leaves the reason
        // after it open.
        EXPECT_TRUE(outcome.err.starts_with(c.message)) << what << ": " << outcome.err;
        EXPECT_EQ(outcome.out, "") << what;
    }
}

}  // namespace

// Bash completion: what a Tab offers after what has been typed, by the completion script that
// the installation puts in place, over the program's own --help.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "support/shell_command.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunShell;
using testing_support::ShellWord;

// Runs the real script in a real bash. The working directory holds one directory and one file, so
// that completions of file names have a known answer.
class BashCompletion : public testing::Test {
protected:
    void SetUp() override {
        work_ = testing_support::FreshTestDirectory("sstv-completion");
        fs::create_directories(work_ / "pictures");
        std::ofstream(work_ / "ring.lines") << "40 1 1 0\n";
    }
    void TearDown() override { fs::remove_all(work_); }

    // What the completion offers for a command line typed up to its end, sorted; `word` is the
    // last word as bash splits it (at blanks, = and :).
    std::vector<std::string> Offered(const std::string& typed, const std::string& word) {
        // The binary's full path begins the line, since the offers come from the --help of the
        // program under test.
        const std::string line = std::string(SSTV_BINARY) + " " + typed;
        // Sets by hand the variables that bash fills on a Tab, with the cursor at the end of the
        // line. COMP_WORDS holds just the command and the last word, so what stands before that
        // word, such as --time, reaches _sstv through COMP_LINE alone. The script is quoted once
        // more as a whole for bash -c.
        const std::string script = "cd " + ShellWord(work_.string()) + " && source " +
                                   ShellWord(std::string(SSTV_SOURCE_DIR) + "/data/sstv.bash") +
                                   " && COMP_LINE=" + ShellWord(line) +
                                   " COMP_POINT=" + std::to_string(line.size()) +
                                   " && COMP_WORDS=(sstv " + ShellWord(word) +
                                   ") COMP_CWORD=1 && _sstv && echo \"${COMPREPLY[*]}\"";
        const testing_support::CommandResult result = RunShell("bash -c " + ShellWord(script));
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return SortedWords(result.output);
    }

    // Sorting both the offers and the expected text makes their order irrelevant, while a word
    // offered twice still fails. Text without words gives an empty list.
    static std::vector<std::string> SortedWords(const std::string& text) {
        std::istringstream words(text);
        std::vector<std::string> sorted;
        for (std::string word; words >> word;) {
            sorted.push_back(word);
        }
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

    fs::path work_;
};

TEST_F(BashCompletion, OffersOptionsSubcommandsAndValues) {
    struct Case {
        const char* typed;
        const char* word;
        const char* offered;
    };
    // Bash splits at = and :, so after "--time=" the word to replace is the "=" itself and each
    // offer has to bring it back: "=real". After "--time=v" the word is only "v" and the offer is
    // plain. "--save " offers directories but not ring.lines, and auto is a mode for decode but
    // not for encode.
    const Case cases[] = {
        {"", "", "encode decode /c"},
        {"--ti", "--ti", "--time"},
        {"--time ", "", "real virtual"},
        {"--time=v", "v", "virtual"},
        {"--time=", "=", "=real =virtual"},
        {"--input w", "w", "wav:"},
        {"--input de", "de", "demo demo:L demo:M demo:H demo:C demo:K demo:X"},
        {"--input=a", "a", "audio audio:"},
        {"--input lines:r", "r", "ring.lines"},
        {"--input lines:", ":", ":pictures :ring.lines"},
        {"--save ", "", "pictures"},
        {"--heap-kb ", "", ""},
        {"encode ring.lines out.wav --mode ", "", "L M H C K X"},
        {"encode --r", "--r", "--rate"},
        {"decode --i", "--i", ""},
        {"decode --m", "--m", "--mode"},
        {"encode -", "-", "-h -V --help --version --mode --rate"},
        {"decode in.wav --mode ", "", "L M H C K X auto"},
        {"--mode a", "a", "auto"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Offered(c.typed, c.word), SortedWords(c.offered)) << "after '" << c.typed << "'";
    }
}

}  // namespace

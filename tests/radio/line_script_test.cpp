/*
 * Checks how a line script, text whose entries give a count of ticks and the sync, start and level
 * to hold for them, becomes a signal source, and how bad input is refused. ParseLineScript takes
 * the text and a name for its messages; LoadLineScript takes a path and must arrive at the same
 * script. Errors come as radio::InputError, so the tests of bad input search its message for the
 * name, the line number or the reason.
 */
#include "radio/line_script.h"

#include <gtest/gtest.h>

#include <string>

#include "radio/input_error.h"
#include "support/scratch_directory.h"

namespace {

using radio::kCaptureTickCycles;

// The counts add up: the first entry's 2 ticks are ticks 0 and 1, so the second entry is tick 2
// and the script ends at tick 3. Comments and empty lines take no time.
TEST(LineScript, EntryKCoversTickK) {
    auto source = radio::ParseLineScript("# comment\n2 1 0 3\n\n1 0 1 15  # trailing\n", "s");
    const auto at = [&](uint64_t tick, uint64_t within) {
        return source->outputsAt(tick * kCaptureTickCycles + within);
    };
    EXPECT_EQ(at(0, 0).sync, 1);
    EXPECT_EQ(at(1, kCaptureTickCycles - 1).level, 3);
    EXPECT_EQ(at(2, 0).start, 1);
    EXPECT_EQ(at(2, 0).level, 15);
    EXPECT_EQ(at(3, 0).level, 0) << "after the last entry the outputs are 0";
    EXPECT_EQ(at(3, 0).sync, 0);
    EXPECT_EQ(source->endTime(), 3 * kCaptureTickCycles);
}

TEST(LineScript, MalformedLinesAreNamedByNumber) {
    const char* bad[] = {"0 0 0 0",   "1 2 0 0", "1 0 0 16", "1 0 0",
                         "1 0 0 0 0", "x 0 0 0", "-1 0 0 0", "1 0 0 1.5"};
    for (const char* line : bad) {
        try {
            // The bad line stands third, after a good one and an empty one, so the number told has
            // to count empty lines too.
            radio::ParseLineScript(std::string("1 0 0 0\n\n") + line + "\n", "f.txt");
            ADD_FAILURE() << line;
        } catch (const radio::InputError& e) {
            EXPECT_NE(std::string(e.what()).find("f.txt: line 3"), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(radio::LoadLineScript("/nonexistent/script.txt"), radio::InputError);
}

struct BadFileCase {
    const char* what;
    std::string path;  // empty: the scratch directory itself
    std::string says;
};

// Files that are no script end in one line before anything is held in memory.
TEST(LineScript, FilesThatAreNoScriptAreNamed) {
    const testing_support::ScratchDirectory dir;
    // The literal is split because a hex escape takes in every hex digit after it: joined, \xBF
    // and the 1 would be read as one escape.
    testing_support::WriteText(dir / "bom.txt",
                               "\xEF\xBB\xBF"
                               "1 0 0 0\n");
    testing_support::WriteText(dir / "long.txt", "1 0 0 0\n" + std::string(5000, ' ') + "\n");
    // /dev/zero yields neither a newline nor an end, so only a limit on the line's length lets the
    // load return.
    const BadFileCase cases[] = {
        {"endless, without a newline", "/dev/zero", "/dev/zero: line 1: longer than 4096"},
        {"a directory", "", "it is a directory"},
        {"missing", (dir / "missing.txt").string(), "No such file or directory"},
        {"a byte-order mark", (dir / "bom.txt").string(), "line 1: expected COUNT"},
        {"a byte-order mark", (dir / "bom.txt").string(), "UTF-8 byte-order mark"},
        {"a line too long", (dir / "long.txt").string(), "line 2: longer than 4096 characters"},
    };
    for (const BadFileCase& c : cases) {
        const std::string path = c.path.empty() ? dir.path().string() : c.path;
        try {
            radio::LoadLineScript(path);
            ADD_FAILURE() << c.what << " was taken";
        } catch (const radio::InputError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
}

// Read piece by piece, lines that straddle the pieces come out as from one text.
TEST(LineScript, AFileReadInPiecesIsTheSameScript) {
    const testing_support::ScratchDirectory dir;
    std::string text;
    // With 1 to 3 ticks an entry, this makes 79999 ticks. The notes and two-digit levels vary the
    // line length, so the cuts between pieces fall at different places within a line.
    for (int i = 0; i < 40000; ++i) {
        text += std::to_string(1 + i % 3) + " " + std::to_string(i % 2) + " 0 " +
                std::to_string(i % 16) + (i % 7 == 0 ? "  # note\n" : "\n");
    }
    testing_support::WriteText(dir / "big.txt", text);
    const auto fromFile = radio::LoadLineScript((dir / "big.txt").string());
    const auto fromText = radio::ParseLineScript(text, "big.txt");
    ASSERT_EQ(fromFile->endTime(), fromText->endTime());
    for (pc::MachineTime t = 0; t <= *fromText->endTime(); t += kCaptureTickCycles) {
        ASSERT_EQ(fromFile->outputsAt(t).level, fromText->outputsAt(t).level) << t;
        ASSERT_EQ(fromFile->outputsAt(t).sync, fromText->outputsAt(t).sync) << t;
    }
}

}  // namespace

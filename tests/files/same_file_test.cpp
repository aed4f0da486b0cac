// An output that is the same file as an input, under any name.
#include "files/same_file.h"

#include <gtest/gtest.h>

#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ScratchDirectory;
using testing_support::WriteText;

// Gives each case a new directory with two separate files and a hard link and a symlink to the
// first, then compares two names in it. Links and detours count as the same file, but a missing
// name matches nothing, not even itself.
struct SameCase {
    const char* first;
    const char* second;
    bool same;
};

class SameFileOf : public testing::TestWithParam<SameCase> {};

TEST_P(SameFileOf, KnowsAFileUnderEveryName) {
    const ScratchDirectory dir;
    WriteText(dir / "a.png", "a");
    WriteText(dir / "b.png", "b");
    fs::create_hard_link(dir / "a.png", dir / "hard.png");
    // A relative target is resolved from the directory of the link, so the bare name is enough.
    fs::create_symlink("a.png", dir / "soft.png");
    // The path sub/../a.png can be resolved only while sub exists.
    fs::create_directory(dir / "sub");
    EXPECT_EQ(files::SameFile(dir / GetParam().first, dir / GetParam().second), GetParam().same)
        << GetParam().first << " and " << GetParam().second;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SameFileOf,
    testing::Values(SameCase{"a.png", "a.png", true}, SameCase{"a.png", "sub/../a.png", true},
                    SameCase{"a.png", "hard.png", true}, SameCase{"soft.png", "a.png", true},
                    SameCase{"a.png", "b.png", false}, SameCase{"a.png", "missing.wav", false},
                    SameCase{"missing.wav", "missing.wav", false}));

}  // namespace

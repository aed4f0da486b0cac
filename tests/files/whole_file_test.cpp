// Output files appear whole or not at all, and their places are checked before any work.
#include "files/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/file_size_limit.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadText;
using testing_support::ScratchDirectory;
using testing_support::WriteText;

// Runs the file writers in a new scratch directory and then checks the content, the reported
// failure and the list of names, where a leftover temporary file would show. A callback receives
// the open stream and returns whether it wrote everything; false makes the whole call fail.
// WriteFileWhole works on a given name, WriteNewFileWhole asks a naming function for one try after
// another, and CheckOutputPlace judges a place beforehand. A failure is an optional text, so an
// empty one means success.
bool writeText(std::FILE* out, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

TEST(WriteFileWhole, LeavesTheFileUnderItsNameAndNothingElse) {
    const ScratchDirectory dir;
    const files::WriteFailure failure = files::WriteFileWhole(
        dir / "out.txt", [](std::FILE* out) { return writeText(out, "one"); });
    // The message is evaluated only when the check fails, so the failure is dereferenced only when
    // it holds a text.
    EXPECT_FALSE(failure) << *failure;
    EXPECT_EQ(ReadText(dir / "out.txt"), "one");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"out.txt"});
}

TEST(WriteFileWhole, AFailedWriterLeavesTheOldFileAsItWas) {
    const ScratchDirectory dir;
    WriteText(dir / "out.txt", "old");
    const files::WriteFailure failure = files::WriteFileWhole(dir / "out.txt", [](std::FILE* out) {
        // Some new text goes to the stream before the refusal, so the old content survives only if
        // that stream does not write into the old file.
        writeText(out, "half of the new");
        return false;
    });
    ASSERT_TRUE(failure);
    EXPECT_EQ(ReadText(dir / "out.txt"), "old");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"out.txt"});
}

// A name for the n-th try: out.txt, out-2.txt, ...
fs::path Numbered(const fs::path& dir, int n) {
    return dir / (n <= 1 ? std::string("out.txt") : "out-" + std::to_string(n) + ".txt");
}

TEST(WriteNewFileWhole, TakesTheFirstFreeNameAndReplacesNothing) {
    const ScratchDirectory dir;
    WriteText(dir / "out.txt", "first");
    WriteText(dir / "out-2.txt", "second");
    // Tries 1 and 2 give names that exist, so the third try must win with out-3.txt.
    const files::NewFile written =
        files::WriteNewFileWhole([&](int n) { return Numbered(dir.path(), n); },
                                 [](std::FILE* out) { return writeText(out, "third"); });
    ASSERT_FALSE(written.failure) << *written.failure;
    EXPECT_EQ(written.path, dir / "out-3.txt");
    EXPECT_EQ(ReadText(dir / "out.txt"), "first");
    EXPECT_EQ(ReadText(dir / "out-2.txt"), "second");
    EXPECT_EQ(ReadText(dir / "out-3.txt"), "third");
    EXPECT_EQ(dir.names().size(), 3u) << "no temporary file is left";
}

TEST(WriteNewFileWhole, WritersAtOnceEachTakeANameOfTheirOwn) {
    // Writers that all look for a free name at the same moment, as parallel decode jobs saving
    // pictures of inputs with one file name do: none may take a name that another took.
    constexpr int kWriters = 12;
    // Whether two writers collide depends on thread timing, so the race is run several times.
    constexpr int kRounds = 10;
    for (int round = 0; round < kRounds; ++round) {
        const ScratchDirectory dir;
        std::atomic<int> ready{0};
        std::vector<std::thread> writers;
        // Sized before any thread starts: each writer fills its own element, and nothing is
        // reallocated or needs a lock.
        std::vector<files::NewFile> written(kWriters);
        for (int w = 0; w < kWriters; ++w) {
            // The loop variable is captured by value because it moves on while the thread runs.
            // The references stay valid because all threads are joined within the round.
            writers.emplace_back([&, w] {
                written[static_cast<std::size_t>(w)] =
                    files::WriteNewFileWhole([&](int n) { return Numbered(dir.path(), n); },
                                             [&](std::FILE* out) {
                                                 // A meeting point: no callback returns before all
                                                 // twelve have been entered, so all the writes are in
                                                 // progress at once. An implementation that let one
                                                 // writer finish before the next one began would hang
                                                 // here.
                                                 ready.fetch_add(1);
                                                 while (ready.load() < kWriters) {
                                                     std::this_thread::yield();
                                                 }
                                                 return writeText(out, std::to_string(w));
                                             });
            });
        }
        // The results and files are complete only after the joins, so nothing is read before them.
        for (std::thread& t : writers) {
            t.join();
        }
        std::set<fs::path> names;
        for (int w = 0; w < kWriters; ++w) {
            const files::NewFile& file = written[static_cast<std::size_t>(w)];
            ASSERT_FALSE(file.failure) << *file.failure;
            names.insert(file.path);
            EXPECT_EQ(ReadText(file.path), std::to_string(w)) << "round " << round;
        }
        // The set drops duplicates, so two writers reporting one name would leave 11 entries
        // instead of 12.
        EXPECT_EQ(names.size(), static_cast<std::size_t>(kWriters)) << "round " << round;
        EXPECT_EQ(dir.names().size(), static_cast<std::size_t>(kWriters)) << "round " << round;
    }
}

TEST(WriteNewFileWhole, AFailedWriterTakesNoName) {
    const ScratchDirectory dir;
    // The callback writes its text and then reports failure, so data has reached the stream when
    // the call has to give up.
    const files::NewFile written =
        files::WriteNewFileWhole([&](int n) { return Numbered(dir.path(), n); },
                                 [](std::FILE* out) { return !writeText(out, "half"); });
    EXPECT_TRUE(written.failure);
    EXPECT_TRUE(dir.names().empty());
}

// A disk that fills up in the middle of the file: the file size limit fails the writes the same
// way, with the signal it would send ignored.
TEST(WriteFileWhole, AWriteThatRunsOutOfRoomLeavesNoTruncatedFile) {
    const ScratchDirectory dir;
    files::WriteFailure failure;
    {
        // The limit lasts for this block only, and the checks run without it. The 100000 bytes go
        // well past 4096, so the write breaks off partway.
        const testing_support::FileSizeLimit full(4096);
        failure = files::WriteFileWhole(dir / "big.bin", [](std::FILE* out) {
            return writeText(out, std::string(100000, 'x'));
        });
    }
    ASSERT_TRUE(failure);
    // The reason must be that of the failed write, not of a later step such as removing the
    // partial file.
    EXPECT_EQ(*failure, std::strerror(EFBIG));
    EXPECT_TRUE(dir.names().empty());
}

TEST(WriteFileWhole, ASymlinkStaysALinkToTheNewContent) {
    const ScratchDirectory dir;
    fs::create_directory(dir / "real");
    WriteText(dir / "real" / "file.txt", "old");
    // Replacing link.txt itself would turn the link into a plain file and leave "old" in
    // real/file.txt, so the write has to follow the link to its target.
    fs::create_symlink("real/file.txt", dir / "link.txt");
    EXPECT_FALSE(files::WriteFileWhole(dir / "link.txt",
                                       [](std::FILE* out) { return writeText(out, "new"); }));
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    EXPECT_EQ(ReadText(dir / "real" / "file.txt"), "new");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"link.txt", "real"}));
}

// Run as root, a rename over /dev/null would replace the device with a file.
TEST(WriteFileWhole, ADeviceIsWrittenInPlace) {
    EXPECT_FALSE(
        files::WriteFileWhole("/dev/null", [](std::FILE* out) { return writeText(out, "gone"); }));
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    // A regular file put in place of the device would no longer be a character device.
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(WriteFileWhole, ADirectoryIsNotReplaced) {
    const ScratchDirectory dir;
    fs::create_directory(dir / "taken");
    const files::WriteFailure failure =
        files::WriteFileWhole(dir / "taken", [](std::FILE* out) { return writeText(out, "x"); });
    ASSERT_TRUE(failure);
    EXPECT_TRUE(fs::is_directory(dir / "taken"));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"taken"});
}

// An empty reason means that the place must be accepted.
struct PlaceCase {
    const char* what;
    std::string name;  // under the scratch directory, which holds file.txt, sub/ and loop
    std::string reason;
};

class OutputPlace : public testing::TestWithParam<PlaceCase> {};

TEST_P(OutputPlace, IsCheckedBeforeAnyWork) {
    const ScratchDirectory dir;
    WriteText(dir / "file.txt", "x");
    fs::create_directory(dir / "sub");
    // The link names itself, so resolving a path through it never reaches a directory and ends in
    // ELOOP.
    fs::create_symlink("loop", dir / "loop");
    const files::WriteFailure failure = files::CheckOutputPlace(dir / GetParam().name);
    // Success becomes the empty text, so one comparison serves both accepted and refused places.
    EXPECT_EQ(failure.value_or(""), GetParam().reason) << GetParam().what;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"file.txt", "loop", "sub"}))
        << "the check leaves nothing behind";
}

// The length limit holds for each part of the path: 255 bytes pass and 256 fail, for a directory
// as well as for the file. A slash at the end gets a text of its own instead of a system error,
// even though sub exists.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputPlace,
    testing::Values(PlaceCase{"a new file", "new.png", ""},
                    PlaceCase{"a file to replace", "file.txt", ""},
                    PlaceCase{"in a subdirectory", "sub/new.png", ""},
                    PlaceCase{"a directory", "sub", std::strerror(EISDIR)},
                    PlaceCase{"a name ending in a slash", "sub/", "no file name"},
                    PlaceCase{"a missing directory", "none/new.png", std::strerror(ENOENT)},
                    PlaceCase{"a file as a directory", "file.txt/new.png", std::strerror(ENOTDIR)},
                    PlaceCase{"a symlink loop", "loop/new.png", std::strerror(ELOOP)},
                    PlaceCase{"a name over 255 bytes", std::string(256, 'n'),
                              std::strerror(ENAMETOOLONG)},
                    PlaceCase{"a directory name over 255 bytes", std::string(256, 'd') + "/x.png",
                              std::strerror(ENAMETOOLONG)},
                    PlaceCase{"a name of 255 bytes", std::string(255, 'n'), ""}));

TEST(OutputPlaceCheck, RefusesADirectoryThatCannotBeSearchedOrWritten) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind root";
    }
    const ScratchDirectory dir;
    fs::create_directory(dir / "shut");
    // Read permission alone allows listing the directory, but neither reaching a name inside it
    // nor creating one.
    fs::permissions(dir / "shut", fs::perms::owner_read);
    EXPECT_EQ(files::CheckOutputPlace(dir / "shut" / "new.png").value_or(""),
              std::strerror(EACCES));
}

}  // namespace

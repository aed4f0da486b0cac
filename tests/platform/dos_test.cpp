// DOS services: time of day, heap addresses, record files, parameters.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/dos.h"
#include "platform/low_memory.h"
#include "platform/machine.h"
#include "support/test_directory.h"

namespace {

TEST(DosTime, FollowsTheBiosTickCount) {
    struct Case {
        uint32_t ticks;
        DosTime expected;
    };
    // The count runs at about 18.2 ticks a second. 18 ticks are 0.989 seconds, which is cut to 98
    // hundredths and not rounded to 99. 65543 ticks fall just short of one hour, and 1573039 is
    // the last tick before midnight.
    const Case cases[] = {
        {0, {0, 0, 0, 0}},
        {18, {0, 0, 0, 98}},
        {65543, {0, 59, 59, 98}},
        {1573039, {23, 59, 59, 94}},
    };
    pc::powerOn(pc::MachineSetup{});
    for (const Case& c : cases) {
        // gettime works from this count in low memory, so poking it sets the clock. The exact
        // comparisons below need the count to stay put until gettime has read it.
        pokel(kBiosDataSegment, kBiosTickCount, c.ticks);
        DosTime t;
        gettime(t);
        EXPECT_EQ(t.hour, c.expected.hour) << c.ticks;
        EXPECT_EQ(t.minute, c.expected.minute) << c.ticks;
        EXPECT_EQ(t.second, c.expected.second) << c.ticks;
        EXPECT_EQ(t.hundredths, c.expected.hundredths) << c.ticks;
    }
}

TEST(DosHeap, BlocksComeInEightByteGranulesAndFreedSpaceIsReused) {
    pc::powerOn(pc::MachineSetup{});
    // 257 bytes round up to 33 granules of 8, which is 264 bytes; the next block starts right
    // behind them.
    const FarPointer a = getmem(257);
    const FarPointer b = getmem(1);
    EXPECT_EQ(a.offset, 0);
    EXPECT_EQ(linearAddress(b) - linearAddress(a), 264u);
    // 264 is 16 paragraphs of 16 bytes and 8 bytes more. The whole paragraphs go into the segment,
    // which leaves 8 as the offset.
    EXPECT_EQ(b.offset, 8);
    // The freed block leaves a hole of 264 bytes in front of b. A request for 16 bytes fits there,
    // so it gets the hole's start and not the space behind b.
    freemem(a, 257);
    const FarPointer c = getmem(16);
    EXPECT_EQ(linearAddress(c), linearAddress(a)) << "first fit";
}

class DosFiles : public testing::Test {
protected:
    void SetUp() override {
        directory_ = testing_support::TestScratchPath("sstv-dos-files");
        // A sibling of the current directory and not a child of it, so TearDown has to remove it
        // separately.
        shared_ = directory_.string() + "-shared";
        std::filesystem::create_directories(directory_);
        std::filesystem::create_directories(shared_);
        pc::MachineSetup setup;
        setup.currentDirectory = directory_;
        setup.sharedDirectory = shared_;
        setup.parameters = {"/c", "x"};
        // Each test starts on a freshly powered machine that already knows both directories; a
        // test that needs another setup powers on again.
        pc::powerOn(setup);
    }
    void TearDown() override {
        std::filesystem::remove_all(directory_);
        std::filesystem::remove_all(shared_);
    }
    void Write(const std::string& name, const std::string& bytes) {
        // The temporary stream is closed at the end of the statement, so the bytes are in the file
        // before the test opens it.
        std::ofstream(directory_ / name, std::ios::binary) << bytes;
    }
    static std::string Read(const std::filesystem::path& file) {
        std::string bytes;
        // Reads up to the first newline, which is the whole file for the contents these tests use.
        // A missing file gives an empty result.
        std::getline(std::ifstream(file, std::ios::binary), bytes);
        return bytes;
    }
    std::filesystem::path directory_;
    std::filesystem::path shared_;
};

TEST_F(DosFiles, ResultCodesInsteadOfStops) {
    DosFile f;
    char record[4];
    EXPECT_EQ(fileReset(f, "NONE.DAT", 4), kDosFileNotFound);
    // The failed reset left f closed, and reading from it reports that as a code of its own.
    EXPECT_EQ(fileRead(f, record), kDosFileNotOpen);
    Write("SHORT.DAT", "abc");
    ASSERT_EQ(fileReset(f, "SHORT.DAT", 4), kDosOk);
    // Three bytes do not fill a record of four, so the short rest counts as past the end.
    EXPECT_EQ(fileRead(f, record), kDosReadPastEnd);
    EXPECT_EQ(fileClose(f), kDosOk);
    Write("LOCKED.DAT", "abcd");
    std::filesystem::permissions(directory_ / "LOCKED.DAT", std::filesystem::perms::owner_read);
    // Read permission alone is not enough for fileReset, although the test would only read.
    EXPECT_EQ(fileReset(f, "LOCKED.DAT", 4), kDosAccessDenied);
    EXPECT_EQ(fileRewrite(f, "LOCKED.DAT", 4), kDosAccessDenied);
    // The refusal has to come before the file is truncated, or its four bytes would be lost.
    EXPECT_EQ(std::filesystem::file_size(directory_ / "LOCKED.DAT"), 4u) << "left as it was";
}

// Only a regular file is a DOS file; opening one of the others never waits (a FIFO would wait for
// a writer for ever).
TEST_F(DosFiles, WhatIsNoRegularFileIsNotFoundAndNeverBlocks) {
    // The owner may read and write the FIFO, so permissions are not what makes the opens below
    // fail.
    ASSERT_EQ(::mkfifo((directory_ / "FIFO.CNF").c_str(), 0600), 0);
    std::filesystem::create_directory(directory_ / "DIR.CNF");
    std::filesystem::create_symlink("/dev/zero", directory_ / "ZERO.CNF");
    // A link to itself never resolves to a file. ZERO.CNF above does resolve, but to a device, so
    // the target's kind must be checked and not just the name.
    std::filesystem::create_symlink("LOOP.CNF", directory_ / "LOOP.CNF");
    for (const char* name : {"FIFO.CNF", "DIR.CNF", "ZERO.CNF", "LOOP.CNF"}) {
        DosFile f;
        // The loop asks only for some failure, since the code may differ by kind; the exact code
        // is checked below for the FIFO and the device.
        EXPECT_NE(fileReset(f, name, 11), kDosOk) << name;
        EXPECT_EQ(f.handle, -1) << name;
    }
    DosFile f;
    EXPECT_EQ(fileReset(f, "FIFO.CNF", 11), kDosFileNotFound);
    EXPECT_EQ(fileReset(f, "ZERO.CNF", 11), kDosFileNotFound);
    EXPECT_NE(fileRewrite(f, "FIFO.CNF", 11), kDosOk) << "no reader: not opened for writing";
    EXPECT_NE(fileRewrite(f, "DIR.CNF", 11), kDosOk);
}

TEST_F(DosFiles, RewriteReplacesAndRecordsRoundTrip) {
    Write("DATA.DAT", "0123456789");
    DosFile f;
    ASSERT_EQ(fileRewrite(f, "DATA.DAT", 4), kDosOk);
    // No length is passed: the record size given to fileRewrite decides that four bytes are
    // written, without the literal's terminating zero.
    EXPECT_EQ(fileWrite(f, "wxyz"), kDosOk);
    EXPECT_EQ(fileClose(f), kDosOk);
    // The ten old bytes are gone, not just the first four overwritten.
    EXPECT_EQ(std::filesystem::file_size(directory_ / "DATA.DAT"), 4u);
    char record[4];
    ASSERT_EQ(fileReset(f, "DATA.DAT", 4), kDosOk);
    EXPECT_EQ(fileRead(f, record), kDosOk);
    // A record has no terminating zero, so its length must be given here.
    EXPECT_EQ(std::string(record, 4), "wxyz");
    fileClose(f);
}

TEST_F(DosFiles, SharedFilesShowReadOnlyBehindTheDirectorysOwn) {
    std::ofstream(shared_ / "ONLY.BGI", std::ios::binary) << "theirs";
    std::ofstream(shared_ / "BOTH.DAT", std::ios::binary) << "theirs";
    Write("BOTH.DAT", "mine");
    DosFile f;
    char record[4];
    // The shared file is found, hence not kDosFileNotFound, but it cannot be opened by fileReset,
    // which wants write access too.
    EXPECT_EQ(fileReset(f, "ONLY.BGI", 4), kDosAccessDenied) << "read-only";
    ASSERT_EQ(fileReset(f, "BOTH.DAT", 4), kDosOk);
    EXPECT_EQ(fileRead(f, record), kDosOk);
    EXPECT_EQ(std::string(record, 4), "mine") << "the current directory's own wins";
    fileClose(f);

    // A new file goes in front of the shared one, which stays as it was.
    ASSERT_EQ(fileRewrite(f, "ONLY.BGI", 4), kDosOk);
    EXPECT_EQ(fileWrite(f, "mine"), kDosOk);
    fileClose(f);
    EXPECT_EQ(Read(directory_ / "ONLY.BGI"), "mine");
    EXPECT_EQ(Read(shared_ / "ONLY.BGI"), "theirs");
    // The same call was refused at the start of the test; now the directory's own copy hides the
    // shared one and can be opened.
    EXPECT_EQ(fileReset(f, "ONLY.BGI", 4), kDosOk);
    fileClose(f);
    EXPECT_EQ(fileReset(f, "NONE.DAT", 4), kDosFileNotFound);
}

// A current directory held in memory: its own files are the ones it was given, what is written
// stays in memory, and the disk's directory of the same name is neither read nor written.
TEST_F(DosFiles, AHeldDirectoryKeepsItsFilesInMemory) {
    // This file really is on the disk in the directory of the same name, so finding it would show
    // that the disk was consulted.
    Write("DISK.DAT", "disk");
    std::ofstream(shared_ / "ONLY.BGI", std::ios::binary) << "theirs";
    pc::MachineSetup setup;
    setup.currentDirectory = directory_;
    setup.sharedDirectory = shared_;
    // Seven bytes make one full record of four and a rest of three, which the second read below
    // must refuse.
    setup.heldDirectory = pc::HeldFiles{{"HELD.DAT", "abcdefg"}};
    // Replaces the machine that SetUp powered on, which worked on the disk's directory.
    pc::powerOn(setup);
    struct Case {
        const char* name;
        int result;
    };
    // A held directory changes only where the current directory's files come from: the shared
    // directory still stands behind it, read-only as before.
    for (const Case& c : {Case{"HELD.DAT", kDosOk}, Case{"DISK.DAT", kDosFileNotFound},
                          Case{"ONLY.BGI", kDosAccessDenied}, Case{"NONE.DAT", kDosFileNotFound}}) {
        DosFile f;
        EXPECT_EQ(fileReset(f, c.name, 4), c.result) << c.name;
        fileClose(f);
    }

    DosFile f;
    char record[4];
    ASSERT_EQ(fileReset(f, "HELD.DAT", 4), kDosOk);
    EXPECT_EQ(fileRead(f, record), kDosOk);
    EXPECT_EQ(std::string(record, 4), "abcd");
    EXPECT_EQ(fileRead(f, record), kDosReadPastEnd) << "three bytes left";
    EXPECT_EQ(fileClose(f), kDosOk);
    EXPECT_EQ(fileRead(f, record), kDosFileNotOpen);

    // The three names cover replacing a held file, creating a new one and putting one in front of
    // a shared file. Two different records are written so that the reads also show the position
    // moving on.
    for (const char* name : {"HELD.DAT", "NEW.DAT", "ONLY.BGI"}) {
        ASSERT_EQ(fileRewrite(f, name, 4), kDosOk) << name;
        EXPECT_EQ(fileWrite(f, "wxyz"), kDosOk);
        EXPECT_EQ(fileWrite(f, "1234"), kDosOk);
        EXPECT_EQ(fileClose(f), kDosOk);
        ASSERT_EQ(fileReset(f, name, 4), kDosOk) << name;
        EXPECT_EQ(fileRead(f, record), kDosOk);
        EXPECT_EQ(std::string(record, 4), "wxyz") << name;
        EXPECT_EQ(fileRead(f, record), kDosOk);
        EXPECT_EQ(std::string(record, 4), "1234") << name;
        EXPECT_EQ(fileRead(f, record), kDosReadPastEnd) << name;
        fileClose(f);
        EXPECT_FALSE(std::filesystem::exists(directory_ / name)) << name << " on the disk";
    }
    EXPECT_EQ(Read(shared_ / "ONLY.BGI"), "theirs");

    // The same setup is used again. It still holds "abcdefg", so the writes above must have gone
    // to the machine's own copy and not back into the setup.
    pc::powerOn(setup);
    ASSERT_EQ(fileReset(f, "HELD.DAT", 4), kDosOk);
    EXPECT_EQ(fileRead(f, record), kDosOk);
    EXPECT_EQ(std::string(record, 4), "abcd") << "a power-on starts from the files given";
    fileClose(f);
    EXPECT_EQ(fileReset(f, "NEW.DAT", 4), kDosFileNotFound);
}

TEST_F(DosFiles, ParametersAreTheProgramsOwn) {
    // The count covers the two strings given in SetUp, numbered from 1. Asking for number 3, past
    // the last, still gives a string and not a null pointer.
    EXPECT_EQ(paramCount(), 2);
    EXPECT_STREQ(paramStr(1), "/c");
    EXPECT_STREQ(paramStr(2), "x");
    EXPECT_STREQ(paramStr(3), "");
}

}  // namespace

// The Debian package: its name, control data and files, what lintian says of it, and the program
// unpacked from it, with its SDL module.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "support/shell_command.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunShell;
using testing_support::ShellWord;

// Commands end their output with a newline, which would spoil a comparison or a file name built
// from it. Blanks and newlines go from the end only, and empty text stays empty.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// Each test builds its own package from the existing build directory into a fresh one, so the
// program has to be built before these tests run. Field() and the tests then read the .deb that
// SetUp() left in package_.
class DebianPackage : public testing::Test {
protected:
    void SetUp() override {
        work_ = testing_support::FreshTestDirectory("sstv-package");
        const testing_support::CommandResult built =
            RunShell(ShellWord(SSTV_CPACK) + " -G DEB --config " +
                     ShellWord((fs::path(SSTV_BUILD_DIR) / "CPackConfig.cmake").string()) + " -B " +
                     ShellWord(work_.string()));
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test goes on
        // without a package.
        ASSERT_EQ(built.exitCode, 0) << built.output;
        const std::string arch = Trimmed(RunShell("dpkg --print-architecture").output);
        // The name follows Debian's pattern of package, version and architecture. The architecture
        // is asked of dpkg, so the test holds on any machine; SSTV_VERSION has to be a string
        // literal to be joined here.
        package_ = work_ / ("sstv_" SSTV_VERSION "_" + arch + ".deb");
        ASSERT_TRUE(fs::exists(package_)) << built.output;
    }
    void TearDown() override { fs::remove_all(work_); }

    std::string Field(const std::string& name) {
        return Trimmed(RunShell("dpkg-deb -f " + ShellWord(package_.string()) + " " + name).output);
    }

    fs::path work_;
    fs::path package_;
};

TEST_F(DebianPackage, ControlDataNamesTheLibrariesItNeeds) {
    EXPECT_EQ(Field("Package"), "sstv");
    EXPECT_EQ(Field("Version"), SSTV_VERSION);
    EXPECT_EQ(Field("Section"), "hamradio");
    EXPECT_FALSE(Field("Maintainer").empty());
    EXPECT_FALSE(Field("Description").empty());
    const std::string depends = Field("Depends");
    // The C++ library is linked into the program.
    for (const char* library :
         {"libc6", "libsdl2-2.0-0", "libpng16-16", "libsndfile1", "libncursesw6", "libchafa0"}) {
        // Looks for part of the text, so a version condition after the name, or a longer name such
        // as libpng16-16t64, also passes.
        EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
    }
}

TEST_F(DebianPackage, HoldsTheInstallationUnderUsr) {
    // The package's file tree comes out as a tar stream and is only listed, not unpacked. The exit
    // code is that of tar, the last command of the pipe.
    const testing_support::CommandResult listing =
        RunShell("dpkg-deb --fsys-tarfile " + ShellWord(package_.string()) + " | tar -t");
    ASSERT_EQ(listing.exitCode, 0) << listing.output;
    std::set<std::string> files;
    std::istringstream lines(listing.output);
    for (std::string line; std::getline(lines, line);) {
        // Directories are listed too, with a slash at the end, so "./usr/" itself passes; "./" is
        // the root entry of the archive.
        EXPECT_TRUE(line.starts_with("./usr/") || line == "./") << line;
        files.insert(line);
    }
    for (const char* file :
         {"./usr/bin/sstv", "./usr/" SSTV_MODULE_DIR "/sstv-sdl.so",
          "./usr/" SSTV_MODULE_DIR "/sstv-terminal.so", "./usr/share/sstv/IBM8514.BGI",
          "./usr/share/sstv/EGAVGA.BGI", "./usr/share/man/man1/sstv.1.gz",
          "./usr/share/applications/sstv.desktop", "./usr/share/doc/sstv/copyright",
          "./usr/share/doc/sstv/changelog.gz", "./usr/share/bash-completion/completions/sstv"}) {
        // The set holds whole paths, so unlike the library names above a file has to match
        // exactly.
        EXPECT_EQ(files.count(file), 1u) << file;
    }
}

TEST_F(DebianPackage, TheUnpackedProgramRuns) {
    const fs::path root = work_ / "root";
    // dpkg -x only unpacks: it needs no root rights, runs no package scripts and leaves the
    // system's package database alone.
    const testing_support::CommandResult unpacked =
        RunShell("dpkg -x " + ShellWord(package_.string()) + " " + ShellWord(root.string()));
    ASSERT_EQ(unpacked.exitCode, 0) << unpacked.output;
    const testing_support::CommandResult version =
        RunShell(ShellWord((root / "usr/bin/sstv").string()) + " --version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, "sstv " SSTV_VERSION "\n") << "the package's version";
    // SDL's disk driver offers one capture device of a fixed name, so the answer does not depend
    // on the sound hardware of the machine.
    const testing_support::CommandResult cards = RunShell(
        "SDL_AUDIODRIVER=disk " + ShellWord((root / "usr/bin/sstv").string()) + " --list-audio");
    EXPECT_EQ(cards.exitCode, 0);
    EXPECT_EQ(cards.output, "System audio capture device\n") << "from the packaged module";
}

TEST_F(DebianPackage, LintianFindsNothingToWarnOf) {
    // With --fail-on, errors and warnings alike make the exit code non-zero; lintian's milder
    // remarks do not.
    const testing_support::CommandResult checked =
        RunShell("lintian --fail-on error,warning " + ShellWord(package_.string()));
    EXPECT_EQ(checked.exitCode, 0) << checked.output;
}

}  // namespace

// SSTV.CNF and the command line: when the file is read and when the dialog runs instead, what
// the dialog leaves in the file, and files that cannot be read or written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "config/configuration.h"
#include "config_run.h"

namespace {

using testing_support::screenRow;

constexpr const char* kTitle = "              QX7ZR SSTV-Programm 2.2 (1989) - Konfiguration:";
// What Enter at every prompt gives: CGA mode 4, COM1.
const std::vector<uint8_t> kEnterAnswers = {1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 1};
// A file the dialog could have written: VGA mode 2, a monochrome monitor, "bgrB", COM2.
const std::vector<uint8_t> kStored = {9, 0, 2, 0, 1, 4, 'b', 'g', 'r', 'B', 2};

// Gathers the five globals into one record, so that a single comparison covers them all.
ConfigRecord configuration() {
    return {graphDriver, graphMode, monoMonitor, outputAssignment, comPort};
}

class ConfigFile : public testing_support::ScriptedRun {
protected:
    // Runs LoadOrAskConfig with Enter for both dialog questions, should the dialog come.
    void load(const std::vector<std::string>& parameters = {},
              const char* keys = "{Enter}{Enter}") {
        // Marker values, so that a field LoadOrAskConfig left unset would show up in the
        // comparison.
        graphDriver = graphMode = -99;
        monoMonitor = 99;
        outputAssignment = "junk";
        comPort = 99;
        ASSERT_EQ(run([] { LoadOrAskConfig(); }, keys, parameters), 0);
    }
    // The title is still in row 1 when the dialog has ended, so the screen after the run tells
    // whether it came up.
    bool dialogRan() const { return screenRow(1) == kTitle; }
    std::vector<uint8_t> stored() const { return readFile(kConfigFileName); }
};

struct ParameterCase {
    std::vector<std::string> parameters;
    bool dialog;
};

void PrintTo(const ParameterCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.parameters);
}

class ConfigParameters : public ConfigFile, public testing::WithParamInterface<ParameterCase> {};

// A complete record is in place beforehand, so only the parameter can bring up the dialog. The
// stored record and the Enter answers differ in all five fields, which leaves no doubt about where
// a value came from.
TEST_P(ConfigParameters, OnlyExactlySlashCAsTheFirstParameterForcesTheDialog) {
    writeFile(kConfigFileName, kStored);
    load(GetParam().parameters);
    EXPECT_EQ(dialogRan(), GetParam().dialog);
    if (GetParam().dialog) {
        EXPECT_EQ(configuration(), (ConfigRecord{1, 4, 0, "", 1}));
        EXPECT_EQ(stored(), kEnterAnswers);
    } else {
        EXPECT_EQ(configuration(), (ConfigRecord{9, 2, 1, "bgrB", 2}));
        EXPECT_EQ(stored(), kStored);
        EXPECT_EQ(screenRow(1), "") << "reading the file shows nothing";
    }
}

// Upper and lower case both count, and a parameter behind /C changes nothing. In the last two
// cases the switch comes second and has no effect, even behind an empty first parameter.
INSTANTIATE_TEST_SUITE_P(
    Config, ConfigParameters,
    testing::Values(ParameterCase{{}, false}, ParameterCase{{"/c"}, true},
                    ParameterCase{{"/C"}, true}, ParameterCase{{"/C", "x"}, true},
                    ParameterCase{{"c"}, false}, ParameterCase{{"-c"}, false},
                    ParameterCase{{"\\c"}, false}, ParameterCase{{"//c"}, false},
                    ParameterCase{{"/cc"}, false}, ParameterCase{{"/c1"}, false},
                    ParameterCase{{"/config"}, false}, ParameterCase{{"/d"}, false},
                    ParameterCase{{"x", "/c"}, false}, ParameterCase{{"", "/C"}, false}));

struct LengthCase {
    int length;  // -1: no file
    bool dialog;
};

void PrintTo(const LengthCase& c, std::ostream* os) {
    *os << c.length << " bytes";
}

class ConfigFileLength : public ConfigFile, public testing::WithParamInterface<LengthCase> {};

// A file shorter than one record counts as missing; a longer one gives its first 11 bytes.
TEST_P(ConfigFileLength, DecidesBetweenFileAndDialog) {
    const int length = GetParam().length;
    std::vector<uint8_t> content;
    for (int i = 0; i < length; ++i) {
        // Bytes 0 to 10 are the stored record and later ones just their own index, so a 12-byte
        // file ends in 11. Reading past the record or from the wrong end would give other values.
        content.push_back(i < 11 ? kStored[static_cast<std::size_t>(i)] : static_cast<uint8_t>(i));
    }
    // Length -1 writes no file at all, while length 0 writes an empty one; both must lead to the
    // dialog.
    if (length >= 0) {
        writeFile(kConfigFileName, content);
    }
    load();
    EXPECT_EQ(dialogRan(), GetParam().dialog);
    if (GetParam().dialog) {
        EXPECT_EQ(configuration(), (ConfigRecord{1, 4, 0, "", 1}));
        EXPECT_EQ(stored(), kEnterAnswers);
    } else {
        EXPECT_EQ(configuration(), (ConfigRecord{9, 2, 1, "bgrB", 2}));
        EXPECT_EQ(stored(), content) << "reading leaves the file as it is";
    }
}

INSTANTIATE_TEST_SUITE_P(Config, ConfigFileLength,
                         testing::Values(LengthCase{-1, true}, LengthCase{0, true},
                                         LengthCase{1, true}, LengthCase{10, true},
                                         LengthCase{11, false}, LengthCase{12, false},
                                         LengthCase{300, false}));

TEST_F(ConfigFile, TheDialogReplacesALongerFileWithExactlyOneRecord) {
    // The 40 bytes must shrink to 11, so overwriting only the front of the old file would fail
    // here.
    writeFile(kConfigFileName, std::vector<uint8_t>(40, 'x'));
    load({"/c"}, "2{Enter}2{Enter}");
    EXPECT_EQ(stored(), (std::vector<uint8_t>{2, 0, 5, 0, 0, 0, 0, 0, 0, 0, 2}));
}

// The editor alone sets an assignment; an older file's assignment does not survive the dialog.
TEST_F(ConfigFile, TheDialogStoresAnEmptyAssignmentWhenTheEditorDidNotRun) {
    writeFile(kConfigFileName, kStored);
    // VGA asks the monitor question, answered here with j, but does not run the editor. The
    // monitor flag becomes 1 while the length byte and the four letters become 0, with nothing
    // left of "bgrB".
    load({"/c"}, "7{Enter}{Enter}j{Enter}");
    EXPECT_EQ(configuration(), (ConfigRecord{9, 2, 1, "", 1}));
    EXPECT_EQ(stored(), (std::vector<uint8_t>{9, 0, 2, 0, 1, 0, 0, 0, 0, 0, 1}));
}

TEST_F(ConfigFile, AStoredLengthAboveFourReadsAsFour) {
    // The length byte says 7, but only four letters follow. The port is still taken from the last
    // byte, so the excess length must not shift it.
    writeFile(kConfigFileName, {3, 0, 1, 0, 1, 7, 'R', 'G', 'r', 'g', 1});
    load();
    EXPECT_EQ(configuration(), (ConfigRecord{3, 1, 1, "RGrg", 1}));
}

TEST_F(ConfigFile, AReadOnlyFileMakesTheDialogRunAndTheRunUseItsAnswers) {
    writeFile(kConfigFileName, kStored);
    // The record itself is complete, so it is the missing write permission that brings up the
    // dialog. The test then looks at the values in memory, not at the file.
    chmod(file(kConfigFileName).c_str(), 0444);
    load({}, "6{Enter}2{Enter}");
    EXPECT_TRUE(dialogRan());
    EXPECT_EQ(configuration(), (ConfigRecord{8, 5, 0, "", 2}));
}

TEST_F(ConfigFile, AFileThatCannotBeOpenedOrCreatedLeavesTheAnswersInMemory) {
    // A directory under the file's name can be neither opened as a file nor replaced by creating
    // one. Since load expects exit code 0, the failed write must not end the program, and the
    // answers live on only in the globals.
    std::filesystem::create_directory(file(kConfigFileName));
    // The third Enter takes the default N of the monitor question, which this graphics choice
    // asks.
    load({}, "8{Enter}2{Enter}{Enter}");
    EXPECT_TRUE(dialogRan());
    EXPECT_EQ(configuration(), (ConfigRecord{6, 1, 0, "", 2}));
    EXPECT_TRUE(std::filesystem::is_directory(file(kConfigFileName)));
}

// Whatever a file holds is taken as it stands, without the dialog.
TEST_F(ConfigFile, RandomRecordsAreReadAsTheyStand) {
    // The fixed seed gives the same 64 records on every run, so a failure can be repeated.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int n = 0; n < 64; ++n) {
        ConfigRecordBytes bytes;
        for (uint8_t& b : bytes) {
            b = static_cast<uint8_t>(byte(random));
        }
        writeFile(kConfigFileName, {bytes.begin(), bytes.end()});
        // No keys are scripted, so a dialog would run out of input at its first question.
        load({}, "");
        // DecodeConfigRecord supplies the expected values, so this checks the way from the file to
        // the globals and not the decoding itself.
        ASSERT_EQ(configuration(), DecodeConfigRecord(bytes));
        ASSERT_FALSE(dialogRan());
    }
}

}  // namespace

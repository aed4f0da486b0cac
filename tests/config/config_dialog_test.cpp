// The configuration dialog: its screen, the answers for each graphics mode, the monitor
// question, and the output-assignment editor before the file is written.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "config/configuration.h"
#include "config_run.h"
#include "platform/cp437.h"

namespace {

using testing_support::screenRow;

// Held in a constant first: clang 14 crashes on the literal straight in the string's initialiser.
constexpr auto kModeQuestionText =
    "Wählen Sie bitte einen Modus durch Eingabe der entspr. Nummer:"_cp437;
const std::string kModeQuestion = kModeQuestionText.c_str();
constexpr const char* kPortQuestion = "Soll das Programm auf COM1: oder COM2: laufen? (1/2):";
constexpr const char* kMonitorQuestion =
    "Benutzen Sie einen monochromen (Multisync)monitor ? (J/N): ";
constexpr const char* kEditorLine = "Sie haben einen monochromen Multisyncmonitor.";

class ConfigDialog : public testing_support::ScriptedRun {
protected:
    void runDialog(const char* keys) {
        ASSERT_EQ(run([] { LoadOrAskConfig(); }, keys, {"/c"}), 0);
    }
};

TEST_F(ConfigDialog, EnterAtEveryPromptGivesCgaAndCom1WithTheScreenAsLaidOut) {
    runDialog("{Enter}{Enter}");
    const std::vector<std::string> rows = {
        "              QX7ZR SSTV-Programm 2.2 (1989) - Konfiguration:",
        "",
        "Das Programm kann unter folgenden Graphikmodes laufen:",
        "",
        "",
        "  1:  CGA      640x200",
        "  2:  MCGA     640x480",
        "  3:  EGALO    640x200",
        "  4:  EHAHI    640x350",
        "  5:  HERC     720x348",
        "  6:  AT&T     640x400",
        "  7:  VGA      640x480",
        "  8:  IBM8514 1024x768",
        "",
        "",
        kModeQuestion,  // the shown default went with the first key
        "",
        kPortQuestion,
        "",
        "",
        "",
        "",
        "",
        "",
        "",
    };
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(screenRow(row), rows[static_cast<std::size_t>(row - 1)]) << "row " << row;
    }
    EXPECT_EQ(readFile(kConfigFileName), (std::vector<uint8_t>{1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(pc::video().cursor().row, 19) << "the cursor stands below the port's answer";
    EXPECT_EQ(pc::video().cursor().column, 0);
}

struct DialogCase {
    const char* keys;
    std::vector<uint8_t> file;  // the record stored, which the configuration values equal
    const char* modeAnswer;     // row 16, behind the question
    const char* portAnswer;     // row 19
    const char* monitorRow;     // row 22, where the monitor question stands if asked
    bool editor;
};

void PrintTo(const DialogCase& c, std::ostream* os) {
    *os << c.keys;
}

class ConfigDialogAnswers : public ConfigDialog, public testing::WithParamInterface<DialogCase> {};

TEST_P(ConfigDialogAnswers, SetTheConfigurationAndTheFile) {
    const DialogCase& c = GetParam();
    runDialog(c.keys);
    ConfigRecordBytes bytes{};
    std::copy(c.file.begin(), c.file.end(), bytes.begin());
    const ConfigRecord expected = DecodeConfigRecord(bytes);
    EXPECT_EQ((ConfigRecord{graphDriver, graphMode, monoMonitor, outputAssignment, comPort}),
              expected);
    EXPECT_EQ(readFile(kConfigFileName), c.file);
    if (c.editor) {
        // The editor keeps the title row and clears the rest of the screen for itself.
        EXPECT_EQ(screenRow(1).substr(14, 5), "QX7ZR");
        EXPECT_EQ(screenRow(3), kEditorLine);
        return;
    }
    EXPECT_EQ(screenRow(16), kModeQuestion + c.modeAnswer);
    EXPECT_EQ(screenRow(19), c.portAnswer);
    EXPECT_EQ(screenRow(22), c.monitorRow);
}

INSTANTIATE_TEST_SUITE_P(
    Config, ConfigDialogAnswers,
    testing::Values(
        // Two-colour screens: no monitor question.
        DialogCase{"2{Enter}2{Enter}", {2, 0, 5, 0, 0, 0, 0, 0, 0, 0, 2}, " 2", "2", "", false},
        DialogCase{"5{Enter}1{Enter}", {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, " 5", "1", "", false},
        DialogCase{"$6{Enter}{Enter}", {8, 0, 5, 0, 0, 0, 0, 0, 0, 0, 1}, " $6", "", "", false},
        // VGA and IBM 8514: the question, and no editor even for a monochrome monitor.
        DialogCase{"7{Enter}{Enter}j{Enter}",
                   {9, 0, 2, 0, 1, 0, 0, 0, 0, 0, 1},
                   " 7",
                   "",
                   "Benutzen Sie einen monochromen (Multisync)monitor ? (J/N): j",
                   false},
        DialogCase{"8{Enter}2{Enter}{Enter}",
                   {6, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2},
                   " 8",
                   "2",
                   "Benutzen Sie einen monochromen (Multisync)monitor ? (J/N): N",
                   false},
        // EGA with a colour monitor: no editor.
        DialogCase{"3{Enter}{Enter}n{Enter}",
                   {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
                   " 3",
                   "",
                   "Benutzen Sie einen monochromen (Multisync)monitor ? (J/N): n",
                   false},
        // Rejected answers on the way change nothing but the bell.
        DialogCase{"9{Enter}4{Enter}3{Enter}2{Enter}x{Enter}N{Enter}",
                   {3, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2},
                   " 4",
                   "2",
                   "Benutzen Sie einen monochromen (Multisync)monitor ? (J/N): N",
                   false},
        // EGA with a monochrome monitor: the editor runs, and its assignment is stored.
        DialogCase{"3{Enter}{Enter}j{Enter}{Enter}",
                   {3, 0, 0, 0, 1, 4, 'G', 'R', 'g', 'r', 1},
                   "",
                   "",
                   "",
                   true},
        DialogCase{"4{Enter}2{Enter}J{Enter}R{Enter}",
                   {3, 0, 1, 0, 1, 4, 'R', 'R', 'g', 'r', 2},
                   "",
                   "",
                   "",
                   true}));

// The editor's staircase as the monochrome monitor shows it, while the editor waits for a key:
// grey steps for the starting assignment, a broken staircase for one that names R twice.
TEST_F(ConfigDialog, TheEditorsStaircaseIsShownInTheMonitorsGreys) {
    struct Case {
        const char* typed;
        std::vector<int> greys;  // text colours 0 to 15, in fifteenths of white
    };
    const Case cases[] = {
        {"", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"R", {0, 1, 2, 3, 12, 13, 14, 15, 12, 13, 14, 15, 0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run([] { LoadOrAskConfig(); }, std::string("3{Enter}{Enter}j{Enter}") + c.typed,
                      {"/c"}),
                  host::kScriptEndedExitCode);
        ASSERT_EQ(screenRow(3), kEditorLine);
        for (int n = 0; n < 16; ++n) {
            const auto grey = static_cast<uint8_t>(c.greys[static_cast<std::size_t>(n)] * 17);
            EXPECT_EQ(pc::video().colourRgb(n), (pc::Rgb{grey, grey, grey}))
                << "'" << c.typed << "', colour " << n;
        }
    }
}

TEST_F(ConfigDialog, TheMonitorQuestionStandsInRow22AndShowsNo) {
    // The run ends while the question waits for its answer.
    EXPECT_EQ(run([] { LoadOrAskConfig(); }, "7{Enter}{Enter}", {"/c"}),
              host::kScriptEndedExitCode);
    EXPECT_EQ(screenRow(22), std::string(kMonitorQuestion) + "N");
    EXPECT_EQ(pc::video().cursor().row, 21);
    EXPECT_EQ(pc::video().cursor().column, 59);
}

}  // namespace

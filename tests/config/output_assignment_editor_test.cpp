// The output-assignment editor on the text screen: its texts, the grey staircase, the window it
// leaves, and what each key does to the assignment, the edit position and the palette.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/configuration.h"
#include "config/output_assignment.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "platform/video_adapter.h"
#include "ui/data_segment.h"

namespace {

constexpr int kWidth = pc::kTextColumns;
constexpr char kFullBlock = '\xDB';

// Window line n of the editor is screen row n + 1, 0-based row n.
std::string screenRow(int row) {
    std::string text;
    for (int column = 0; column < kWidth; ++column) {
        text += static_cast<char>(pc::video().cell(column, row).character);
    }
    return text;
}

std::string padded(const std::string& text) {
    return text + std::string(static_cast<std::size_t>(kWidth) - text.size(), ' ');
}

struct Key {
    bool extended;
    uint8_t code;
};

constexpr Key kLeft = {true, kKeyLeft};
constexpr Key kRight = {true, kKeyRight};

Key letter(char c) {
    return {false, static_cast<uint8_t>(c)};
}

// Types the keys and Enter, then runs the editor; a missing Enter fails the key read at once.
void edit(const std::vector<Key>& keys) {
    for (const Key& key : keys) {
        if (key.extended) {
            pc::pushExtendedKey(key.code);
        } else {
            pc::pushKey(key.code);
        }
    }
    pc::pushKey(kKeyEnter);
    EditOutputAssignment();
}

class Editor : public testing::Test {
protected:
    void SetUp() override {
        pc::powerOn({});
        LoadDataSegment();
        outputAssignment = "BBBB";  // the editor starts from GRgr whatever was stored
        pc::video().setCell(0, 0, {'T', 0x1E});
    }
};

TEST_F(Editor, ScreenTextsStaircaseAndTheWindowLeftBehind) {
    edit({});

    EXPECT_EQ(pc::video().cell(0, 0), (pc::TextCell{'T', 0x1E})) << "the title row stays";
    struct Line {
        int line;
        std::string text;
    };
    const Line lines[] = {
        {1, ""},
        {2, "Sie haben einen monochromen Multisyncmonitor."_cp437.c_str()},
        {3,
         "Deshalb müssen Sie hier die Farbausgänge der EGA-Karte den entsprecenden"_cp437.c_str()},
        {4, "Helligkeitswerten zuordnen."_cp437.c_str()},
        {5, "Die momentane Zuordnung gilt z.B. für den KNC-Medley Monitor."_cp437.c_str()},
        {15, "Wertigkeit:   8421"_cp437.c_str()},
        {16, "Farbausgänge: GRgr"_cp437.c_str()},
        {18,
         "Die vier 'höchstwertigen' der Farbausgänge RGBrgb müssen den Helligkeits-"_cp437.c_str()},
        {19, "werten 1,2,4,8 zugeordnet werden.  Überprüfen anhand der Grautreppe"_cp437.c_str()},
        {20, "Achtung: Kontrast auf Minimum. Zu hoher Kontrast kann die Zuordnung verändern."_cp437
                 .c_str()},
        {21, ""},
        {22,
         "Auswahl der Wertigkeit mit <- und ->, Ändern der Zuordnung durch Eingabe"_cp437.c_str()},
        {23, "des entspr. Buchstabens. Fertig: Eingabetaste."_cp437.c_str()},
        {24, ""},
    };
    for (const Line& l : lines) {
        EXPECT_EQ(screenRow(l.line), padded(l.text)) << "window line " << l.line;
    }
    // The explanations stand in the colour the console had, the rest in colour 15.
    EXPECT_EQ(pc::video().cell(0, 2).attribute, pc::kDefaultTextAttribute);
    EXPECT_EQ(pc::video().cell(0, 15).attribute, 15);
    EXPECT_EQ(pc::video().cell(17, 16).attribute, 15);

    // Numbers right-aligned at column 4n + 8 in colour 15, over blocks of four full blocks at
    // column 4n + 7 in colour n.
    std::string numbers(kWidth, ' ');
    std::string blocks(kWidth, ' ');
    for (int n = 0; n < 16; ++n) {
        const std::string digits = (n < 10 ? " " : "") + std::to_string(n);
        numbers.replace(static_cast<std::size_t>(4 * n + 7), 2, digits);
        blocks.replace(static_cast<std::size_t>(4 * n + 6), 4, std::string(4, kFullBlock));
        EXPECT_EQ(pc::video().cell(4 * n + 8, 7).attribute, 15) << n;
        for (int row = 9; row <= 12; ++row) {
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(pc::video().cell(4 * n + 6 + k, row).attribute, n) << n << " " << row;
            }
        }
    }
    EXPECT_EQ(screenRow(7), numbers);
    for (int row = 9; row <= 12; ++row) {
        EXPECT_EQ(screenRow(row), blocks) << row;
    }
    EXPECT_EQ(screenRow(8), padded(""));
    EXPECT_EQ(screenRow(13), padded(""));

    EXPECT_EQ(outputAssignment, "GRgr");
    const int grgr[16] = {0, 32, 16, 48, 4, 36, 20, 52, 2, 34, 18, 50, 6, 38, 22, 54};
    for (int n = 0; n < 16; ++n) {
        EXPECT_EQ(pc::video().paletteRegister(n), grgr[n]) << n;
    }

    // The window stays at rows 2 to 25 and the text colour at 15.
    gotoxy(1, 1);
    consoleWrite("X");
    EXPECT_EQ(pc::video().cell(0, 1), (pc::TextCell{'X', 15}));
}

struct KeyCase {
    const char* name;
    std::vector<Key> keys;
    std::string assignment;
    int position;  // 1 to 4: the weight 8, 4, 2 or 1 under the cursor at the end
    bool remarkCleared;
};

TEST_F(Editor, Keys) {
    const KeyCase cases[] = {
        {"enter at once", {}, "GRgr", 1, false},
        {"R at position 1", {letter('R')}, "RRgr", 1, true},
        {"g and G are different lines", {letter('g')}, "gRgr", 1, true},
        {"retyping a letter is still a change", {letter('G')}, "GRgr", 1, true},
        {"left from 1 wraps to 4", {kLeft}, "GRgr", 4, false},
        {"left edits weight 1", {kLeft, letter('b')}, "GRgb", 4, true},
        {"right from 4 wraps to 1", {kRight, kRight, kRight, kRight}, "GRgr", 1, false},
        {"five lefts", {kLeft, kLeft, kLeft, kLeft, kLeft}, "GRgr", 4, false},
        {"the position stays after a letter",
         {letter('B'), kRight, letter('G'), kRight, letter('R'), kRight, letter('b')},
         "BGRb",
         4,
         true},
        {"the other three letters",
         {letter('r'), kRight, letter('g'), kRight, letter('b')},
         "rgbr",
         3,
         true},
        {"ignored keys",
         {letter('1'),
          letter('2'),
          letter('3'),
          letter('4'),
          letter('x'),
          letter(' '),
          letter(kKeyEscape),
          letter(kKeyBackspace),
          {true, kKeyUp},
          {true, kKeyDown},
          {true, 59},
          {true, 'R'}},
         "GRgr",
         1,
         false},
    };
    // Held in a constant first: clang 14 crashes on the literal straight in the string's
    // initialiser.
    static constexpr auto kRemark =
        "Die momentane Zuordnung gilt z.B. für den KNC-Medley Monitor."_cp437;
    const std::string remark = kRemark.c_str();
    for (const KeyCase& c : cases) {
        SetUp();
        edit(c.keys);
        EXPECT_EQ(outputAssignment, c.assignment) << c.name;
        EXPECT_EQ(screenRow(16), padded("Farbausgänge: "_cp437.c_str() + c.assignment)) << c.name;
        EXPECT_EQ(pc::video().cursor().row, 16) << c.name;
        EXPECT_EQ(pc::video().cursor().column, 13 + c.position) << c.name;
        EXPECT_EQ(screenRow(5), padded(c.remarkCleared ? "" : remark)) << c.name;
        EXPECT_EQ(pc::bellCount(), 0u) << c.name;
    }
}

TEST_F(Editor, ThePaletteFollowsEveryChange) {
    edit({letter('R')});
    const int rrgr[16] = {0, 32, 16, 48, 4, 36, 20, 52, 4, 36, 20, 52, 8, 40, 24, 56};
    for (int n = 0; n < 16; ++n) {
        EXPECT_EQ(pc::video().paletteRegister(n), rrgr[n]) << n;
    }
}

}  // namespace

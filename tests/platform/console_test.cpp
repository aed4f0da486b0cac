// The text console: the window and its relative cursor, output with control codes, wrapping and
// scrolling, and line input with echo, Backspace and extended keys.
#include <string>

#include "platform/console.h"
#include "platform/video_adapter.h"
#include "screen_test_support.h"

namespace {

using testing_support::PoweredOn;

// The characters of a screen row (1-based) from column `from` to `to`.
std::string screenText(int row, int from, int to) {
    // Cells are read straight from the adapter, whose coordinates start at 0, so a test can also
    // look at places outside the current window.
    std::string text;
    for (int column = from; column <= to; ++column) {
        text += static_cast<char>(pc::video().cell(column - 1, row - 1).character);
    }
    return text;
}

// Only queues the characters; Enter has to be pushed separately, and before consoleReadLine is
// called.
void type(const std::string& keys) {
    for (char c : keys) {
        pc::pushKey(static_cast<uint8_t>(c));
    }
}

using Console = PoweredOn;

TEST_F(Console, CursorIsRelativeToTheWindow) {
    // The window is 20 columns by 5 rows, so position (3, 2) in it is screen column 11 + 2 = 13
    // and row 6 + 1 = 7.
    window(11, 6, 30, 10);
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 1);
    gotoxy(3, 2);
    EXPECT_EQ(wherex(), 3);
    EXPECT_EQ(wherey(), 2);
    consoleWrite("ab");
    EXPECT_EQ(screenText(7, 13, 14), "ab");
    EXPECT_EQ(wherex(), 5);
    // Positions outside the window are ignored.
    gotoxy(21, 1);
    // Row 6 is one past the five rows, as column 21 above is one past the twenty columns.
    gotoxy(1, 6);
    gotoxy(0, 1);
    EXPECT_EQ(wherex(), 5);
    EXPECT_EQ(wherey(), 2);
    // The adapter's cursor counts from 0 over the whole screen: column 10 + 5 - 1 = 14, row 5 + 2
    // - 1 = 6.
    EXPECT_EQ(pc::video().cursor().column, 14);
    EXPECT_EQ(pc::video().cursor().row, 6);
}

TEST_F(Console, ClrscrAndClreolStayInsideTheWindow) {
    for (int row = 1; row <= 25; ++row) {
        gotoxy(1, row);
        consoleWrite(std::string(80, 'x').c_str());
    }
    // Columns 4 and 10 and row 5 border this window, so the x's there show whether clrscr went too
    // far.
    window(5, 3, 9, 4);
    clrscr();
    EXPECT_EQ(screenText(3, 4, 10), "x     x");
    EXPECT_EQ(screenText(5, 4, 10), "xxxxxxx");
    window(1, 10, 80, 12);
    // Row 2 of this window is screen row 11; clreol blanks columns 78 to 80 and leaves the cursor
    // alone.
    gotoxy(78, 2);
    clreol();
    EXPECT_EQ(screenText(11, 76, 80), "xx   ");
    EXPECT_EQ(screenText(12, 76, 80), "xxxxx");
    EXPECT_EQ(wherex(), 78);
}

TEST_F(Console, TextWrapsAtTheRightEdgeAndScrollsInsideTheWindow) {
    gotoxy(1, 1);
    consoleWrite("outside");
    window(3, 2, 6, 4);  // four columns, three rows
    consoleWrite("abcdefghij");
    EXPECT_EQ(screenText(2, 3, 6), "abcd");
    EXPECT_EQ(screenText(3, 3, 6), "efgh");
    EXPECT_EQ(screenText(4, 3, 6), "ij  ");
    // The k completes the bottom row, and the line end then scrolls the window by one: "abcd" is
    // lost and "efgh" becomes the top row.
    consoleWriteLine("k");
    consoleWrite("lm");
    EXPECT_EQ(screenText(2, 3, 6), "efgh");
    EXPECT_EQ(screenText(3, 3, 6), "ijk ");
    EXPECT_EQ(screenText(4, 3, 6), "lm  ");
    EXPECT_EQ(screenText(1, 1, 7), "outside");
    EXPECT_EQ(screenText(2, 1, 2), "  ");
    EXPECT_EQ(wherex(), 3);
    EXPECT_EQ(wherey(), 3);
}

TEST_F(Console, ControlCodes) {
    gotoxy(5, 3);
    // After "ab" the cursor is in column 7; the backspace takes it to 6, where c replaces b.
    consoleWrite("ab\bc");
    EXPECT_EQ(screenText(3, 5, 7), "ac ");
    consoleWrite("\x07");
    EXPECT_EQ(pc::bellCount(), 1u);
    EXPECT_EQ(wherex(), 7);
    // A line feed goes down one row and keeps the column; only the carriage return below goes back
    // to column 1.
    consoleWrite("\n");
    EXPECT_EQ(wherex(), 7);
    EXPECT_EQ(wherey(), 4);
    consoleWrite("\r");
    EXPECT_EQ(wherex(), 1);
    gotoxy(1, 4);
    consoleWrite("\b");
    EXPECT_EQ(wherex(), 1);
}

TEST_F(Console, NumbersAndTextColour) {
    textcolor(14);
    // Written as a subtraction because 2147483648 does not fit an int, so the smallest int cannot
    // be written as a plain negated literal.
    consoleWriteNumber(-2147483647 - 1);
    consoleWriteNumber(42);
    EXPECT_EQ(screenText(1, 1, 13), "-214748364842");
    EXPECT_EQ(pc::video().cell(0, 0).attribute, 14);
    textcolor(0);
    // Where char is signed this value is negative, yet the cell must hold 0xDB.
    consoleWriteChar('\xDB');
    EXPECT_EQ(pc::video().cell(13, 0), (pc::TextCell{0xDB, 0}));
}

TEST_F(Console, LineInputEchoesOverwritingAndBackspaceRemoves) {
    gotoxy(10, 5);
    consoleWrite("XXXXXX");
    gotoxy(10, 5);
    type("abc\bd");
    pc::pushKey(kKeyEnter);
    char line[16];
    EXPECT_EQ(consoleReadLine(line, sizeof line), 0);
    EXPECT_STREQ(line, "abd");
    // The echo replaces the first three X's only; reading a line does not clear the rest of the
    // field.
    EXPECT_EQ(screenText(5, 10, 15), "abdXXX");
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 6);
}

TEST_F(Console, BackspaceOnAnEmptyLineAndExtendedKeysDoNothing) {
    gotoxy(4, 2);
    pc::pushKey(kKeyBackspace);
    // 72 is also the character code of H, so taking the next key's code as text would give "H7".
    pc::pushExtendedKey(kKeyLeft);
    pc::pushExtendedKey(72);  // the code of an extended key is no character
    type("7");
    pc::pushExtendedKey(kKeyRight);
    pc::pushKey(kKeyEnter);
    char line[8];
    consoleReadLine(line, sizeof line);
    EXPECT_STREQ(line, "7");
    EXPECT_EQ(screenText(2, 1, 6), "   7  ");
}

TEST_F(Console, LineInputStopsAtTheCapacity) {
    type("abcdef");
    pc::pushKey(kKeyBackspace);
    type("z");
    pc::pushKey(kKeyEnter);
    // Room for three characters and the terminating zero. The keys d, e and f are dropped, so
    // Backspace removes c and z takes its place.
    char line[4];
    consoleReadLine(line, sizeof line);
    EXPECT_STREQ(line, "abz");
    EXPECT_EQ(screenText(1, 1, 4), "abz ");
}

TEST_F(Console, BackspaceRemovesAnEchoThatWrapped) {
    window(1, 1, 4, 3);
    gotoxy(3, 1);
    // From column 3 of a four-column window, a and b fill row 1 and c wraps to row 2. The second
    // Backspace must therefore go back up to column 4 of row 1.
    type("abc\b\b");
    pc::pushKey(kKeyEnter);
    char line[8];
    consoleReadLine(line, sizeof line);
    EXPECT_STREQ(line, "a");
    EXPECT_EQ(screenText(1, 1, 4), "  a ");
    EXPECT_EQ(screenText(2, 1, 4), "    ");
}

TEST_F(Console, CtrlBreakEndsTheProgramOnAWrite) {
    pc::pushCtrlBreak();
    EXPECT_THROW(consoleWrite("x"), pc::ProgramEnd);
    // With the check off, a waiting Ctrl-Break no longer ends the program on a write.
    setCtrlBreakCheck(false);
    pc::pushCtrlBreak();
    EXPECT_NO_THROW(consoleWrite("x"));
}

}  // namespace

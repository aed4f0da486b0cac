// The text console on the adapter's text screen: the window, the cursor within it, the text
// colour, output with control codes and scrolling, and line input.
#include "platform/console.h"

#include <algorithm>
#include <string>

#include "platform/console_state.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/video_adapter.h"

namespace pc {
namespace {

constexpr char kBell = 7;
constexpr char kBackspace = 8;
constexpr char kLineFeed = 10;
constexpr char kCarriageReturn = 13;
constexpr uint8_t kFirstPrintable = 32;
constexpr uint8_t kForegroundBits = 0x0F;

// 0-based screen coordinates, inclusive.
struct TextWindow {
    int left = 0;
    int top = 0;
    int right = kTextColumns - 1;
    int bottom = kTextRows - 1;
};

TextWindow textWindow;
uint8_t attribute = kDefaultTextAttribute;

// The cursor may stand outside a window set after it moved; output starts inside.
CursorPosition cursorInWindow() {
    const CursorPosition c = video().cursor();
    return {std::clamp(c.column, textWindow.left, textWindow.right),
            std::clamp(c.row, textWindow.top, textWindow.bottom)};
}

void blank(int left, int right, int top, int bottom) {
    video().fillCells(left, top, right, bottom, {' ', attribute});
}

void lineFeed(CursorPosition& c) {
    if (c.row < textWindow.bottom) {
        ++c.row;
    } else {
        // On the bottom row the cursor stays where it is and the window's text moves up instead,
        // leaving a blank row in the current attribute.
        video().scrollUp(textWindow.left, textWindow.top, textWindow.right, textWindow.bottom,
                         attribute);
    }
}

void put(char ch) {
    CursorPosition c = cursorInWindow();
    switch (ch) {
        case kBell:
            ringBell();
            // Returns before setCursor, so a bell does not even pull a cursor from outside into
            // the window.
            return;
        case kBackspace:
            c.column = std::max(c.column - 1, textWindow.left);
            break;
        case kLineFeed:
            lineFeed(c);
            break;
        case kCarriageReturn:
            c.column = textWindow.left;
            break;
        default:
            video().setCell(c.column, c.row, {static_cast<uint8_t>(ch), attribute});
            // The wrap happens as soon as the last column is filled, not at the next character, so
            // a character in the bottom right corner scrolls the window at once. unEcho relies on
            // this when it looks for an echo on the row above.
            if (++c.column > textWindow.right) {
                c.column = textWindow.left;
                lineFeed(c);
            }
            break;
    }
    video().setCursor(c);
}

void putText(const char* text) {
    for (; *text != '\0'; ++text) {
        put(*text);
    }
}

// Removes the echo of the last typed character, which may stand at the end of the row above.
void unEcho() {
    CursorPosition c = cursorInWindow();
    if (c.column > textWindow.left) {
        --c.column;
    } else if (c.row > textWindow.top) {
        --c.row;
        c.column = textWindow.right;
    }
    // At the window's top left corner neither branch moved the cursor, so the corner cell itself
    // is blanked.
    video().setCell(c.column, c.row, {' ', attribute});
    video().setCursor(c);
}

}  // namespace

void resetConsole() {
    textWindow = {};
    attribute = kDefaultTextAttribute;
}

}  // namespace pc

void window(int left, int top, int right, int bottom) {
    // A window that does not fit the screen is ignored as a whole, and the old window and cursor
    // stay. window(1, 1, 80, 25) is stored as 0, 0, 79, 24.
    if (left < 1 || top < 1 || right > pc::kTextColumns || bottom > pc::kTextRows || left > right ||
        top > bottom) {
        return;
    }
    pc::textWindow = {left - 1, top - 1, right - 1, bottom - 1};
    pc::video().setCursor({pc::textWindow.left, pc::textWindow.top});
}

void clrscr() {
    pc::blank(pc::textWindow.left, pc::textWindow.right, pc::textWindow.top, pc::textWindow.bottom);
    pc::video().setCursor({pc::textWindow.left, pc::textWindow.top});
}

void clreol() {
    const pc::CursorPosition c = pc::cursorInWindow();
    pc::blank(c.column, pc::textWindow.right, c.row, c.row);
}

void gotoxy(int x, int y) {
    const int column = pc::textWindow.left + x - 1;
    const int row = pc::textWindow.top + y - 1;
    // A target outside the window is ignored, not clamped. In window(11, 5, 40, 20), gotoxy(1, 1)
    // goes to screen column 10, row 4, counted from 0, while gotoxy(31, 1) would be column 40,
    // past the right edge at 39, and does nothing.
    if (x < 1 || y < 1 || column > pc::textWindow.right || row > pc::textWindow.bottom) {
        return;
    }
    pc::video().setCursor({column, row});
}

int wherex() {
    // Uses the clamped position, so the result lies between 1 and the window's width even if the
    // cursor stands outside.
    return pc::cursorInWindow().column - pc::textWindow.left + 1;
}

int wherey() {
    return pc::cursorInWindow().row - pc::textWindow.top + 1;
}

void textcolor(int colour) {
    // Keeps the low four bits and clears the background and blink bits: 23 becomes 7. Cells
    // already written keep their colour.
    pc::attribute = static_cast<uint8_t>(colour & pc::kForegroundBits);
}

void consoleWriteChar(char c) {
    pc::checkCtrlBreak();
    pc::put(c);
}

void consoleWrite(const char* text) {
    // Checked once per call and before any output, even when the text is null, so a pending
    // Ctrl-Break takes effect before the text starts.
    pc::checkCtrlBreak();
    if (text != nullptr) {
        pc::putText(text);
    }
}

void consoleWriteNumber(int32_t value) {
    pc::checkCtrlBreak();
    pc::putText(std::to_string(value).c_str());
}

void consoleWriteLine(const char* text) {
    consoleWrite(text);
    // Uses put directly, so there is no second Ctrl-Break check between the text and its line end.
    pc::put(pc::kCarriageReturn);
    pc::put(pc::kLineFeed);
}

int consoleReadLine(char* buffer, int capacity) {
    // Room for the NUL is set aside here: capacity 5 allows 4 characters. With a null buffer or a
    // capacity below 2 the limit is 0, and keys are still read until Enter but neither stored nor
    // echoed.
    const int limit = buffer == nullptr ? 0 : std::max(capacity - 1, 0);
    int length = 0;
    for (;;) {
        const uint8_t key = getch();
        if (key == kKeyEnter) {
            break;
        }
        if (key == kKeyExtended) {
            // The second code must be taken too, or the left arrow's 75 would be read next as the
            // letter K.
            getch();
        } else if (key == kKeyBackspace) {
            if (length > 0) {
                --length;
                pc::unEcho();
            }
        } else if (key >= pc::kFirstPrintable && length < limit) {
            buffer[length++] = static_cast<char>(key);
            pc::put(static_cast<char>(key));
        }
    }
    if (buffer != nullptr && capacity > 0) {
        buffer[length] = '\0';
    }
    pc::put(pc::kCarriageReturn);
    pc::put(pc::kLineFeed);
    return kDosOk;
}

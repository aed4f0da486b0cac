#pragma once
// The text console: an 80 x 25 screen in code page 437 with a text window, cursor, text colour,
// keyboard and line input. Coordinates are 1-based and relative to the current window.
#include <cstdint>

void window(int left, int top, int right, int bottom);
void clrscr();
void clreol();
void gotoxy(int x, int y);
int wherex();
int wherey();
void textcolor(int colour);

// Keyboard. kbhit tests without taking; getch reads one code without echo. An extended key
// arrives as 0 followed by its code.
bool kbhit();
uint8_t getch();

// Output at the cursor: control codes 7 (bell, the cursor stays), 8 (one column left), 10 (next
// line) and 13 (column 1) act; the text wraps at the window's right edge and scrolls inside it.
void consoleWriteChar(char c);
void consoleWrite(const char* text);
void consoleWriteNumber(int32_t value);
void consoleWriteLine(const char* text = "");  // the text and a line end

// Reads a line with echo at the cursor (Backspace removes the last character, Enter ends the line
// and moves the cursor to the start of the next line). Stores at most capacity - 1 characters and
// a terminating NUL; returns a DOS result code (0 when the line was read).
int consoleReadLine(char* buffer, int capacity);

// Ctrl-Break checking (on at power-on): when on, the next key read or console write after a
// Ctrl-Break ends the program.
void setCtrlBreakCheck(bool on);

constexpr uint8_t kKeyExtended = 0;
constexpr uint8_t kKeyBackspace = 8;
constexpr uint8_t kKeyTab = 9;
constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyEscape = 27;
constexpr uint8_t kKeyLeft = 75;
constexpr uint8_t kKeyRight = 77;
constexpr uint8_t kKeyUp = 72;
constexpr uint8_t kKeyDown = 80;
constexpr uint8_t kKeyPageUp = 73;
constexpr uint8_t kKeyPageDown = 81;
constexpr uint8_t kKeySpace = 32;
constexpr uint8_t kKeyHome = 71;
constexpr uint8_t kKeyEnd = 79;
constexpr uint8_t kKeyDelete = 83;
constexpr uint8_t kKeyF1 = 59;  // F1 to F10 are 59 to 68

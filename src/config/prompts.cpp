// The console prompts: the default shown at the answer's spot, a typed line read there, and the
// bell with the default shown again until the line is acceptable.
#include "config/prompts.h"

#include <cstring>

#include "platform/console.h"
#include "platform/dos.h"

namespace {

constexpr char kNoYes[] = "NJ";  // the letter shown for the default: index 0 no, 1 yes
constexpr char kBell = 7;
constexpr int kLineCapacity = 256;  // 255 characters and the terminating NUL
constexpr int64_t kSignedLimit = int64_t{1} << 31;

struct Spot {
    int x = wherex();
    int y = wherey();
    void restore() const { gotoxy(x, y); }
};

// Only the ASCII letters change, as the upper-casing of the era did.
char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

int digitValue(char c, int base) {
    int value = base;
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (base == 16 && upperAscii(c) >= 'A' && upperAscii(c) <= 'F') {
        value = upperAscii(c) - 'A' + 10;
    }
    return value < base ? value : -1;
}

}  // namespace

std::optional<int32_t> ParseNumber(const char* text) {
    const char* p = text;
    while (*p == ' ') {
        ++p;
    }
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') {
        ++p;
    }
    int base = 10;
    if (*p == '$') {
        base = 16;
        ++p;
    }
    if (*p == '\0') {
        return std::nullopt;
    }
    // The magnitude stops growing once it is past every 32-bit value, so it cannot overflow.
    int64_t magnitude = 0;
    for (; *p != '\0'; ++p) {
        const int digit = digitValue(*p, base);
        if (digit < 0 || magnitude > kSignedLimit) {
            return std::nullopt;
        }
        magnitude = magnitude * base + digit;
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value < -kSignedLimit || value >= kSignedLimit) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

bool AskYesNo(bool defaultAnswer) {
    const Spot spot;
    const char shown = kNoYes[defaultAnswer ? 1 : 0];
    consoleWriteChar(shown);
    clreol();
    spot.restore();
    char line[kLineCapacity];
    for (;;) {
        consoleReadLine(line, kLineCapacity);
        const char first = upperAscii(line[0]);
        if (first == '\0') {
            return defaultAnswer;
        }
        if (first == 'J' || first == 'N') {
            return first == 'J';
        }
        spot.restore();
        clreol();
        consoleWriteChar(kBell);
        consoleWriteChar(shown);
        clreol();
        spot.restore();
    }
}

int32_t AskNumber(int32_t minimum, int32_t maximum, int32_t defaultAnswer) {
    const Spot spot;
    consoleWriteNumber(defaultAnswer);
    clreol();
    spot.restore();
    char line[kLineCapacity];
    for (;;) {
        // The shown default stays until the user starts to type; that key begins the line.
        while (!kbhit()) {
        }
        clreol();
        const int result = consoleReadLine(line, kLineCapacity);
        const std::optional<int32_t> number = ParseNumber(line);
        if (result == kDosOk && number && *number >= minimum && *number <= maximum) {
            return *number;
        }
        if (std::strlen(line) == 0) {
            return defaultAnswer;
        }
        spot.restore();
        clreol();
        consoleWriteChar(kBell);
        consoleWriteNumber(defaultAnswer);
        spot.restore();
    }
}

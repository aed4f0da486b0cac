#pragma once
// The six SSTV modes, indexed by the mode number 0 to 5 (keys L, M, H, C, K, X).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

struct ModeEntry {
    uint16_t pictureLines;    // lines of the picture as drawn
    uint16_t sentLines;       // lines sent per picture (three per picture line in colour)
    uint16_t samplesPerLine;  // a line buffer holds samplesPerLine + 1 samples
    double lineTime;          // seconds per sent line
    uint8_t colour;           // 1 for the line-sequential colour modes
};

inline constexpr int kModeCount = 6;

inline constexpr std::array<ModeEntry, kModeCount> kModeTable = {{
    {128, 128, 128, 0.0625, 0},
    {128, 128, 256, 0.125, 0},
    {256, 256, 256, 0.125, 0},
    {128, 384, 128, 0.0625, 1},
    {128, 384, 256, 0.125, 1},
    {256, 768, 256, 0.125, 1},
}};

// The key letter of each mode.
inline constexpr std::array<char, kModeCount> kModeKeys = {'L', 'M', 'H', 'C', 'K', 'X'};

// The mode whose key letter this is, in either case; -1 for none.
constexpr int ModeForKey(char key) {
    const char upper = key >= 'a' && key <= 'z' ? static_cast<char>(key - 'a' + 'A') : key;
    for (int mode = 0; mode < kModeCount; ++mode) {
        if (kModeKeys[static_cast<std::size_t>(mode)] == upper) {
            return mode;
        }
    }
    return -1;
}

// The mode that a text of one key letter names, in either case; -1 for any other text.
constexpr int ModeForLetter(std::string_view text) {
    return text.size() == 1 ? ModeForKey(text[0]) : -1;
}

// "L, M, H, C, K or X", for messages.
inline constexpr const char* kModeLetterList = "L, M, H, C, K or X";

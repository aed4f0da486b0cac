#pragma once
// The six SSTV modes, indexed by the mode number 0 to 5 (keys L, M, H, C, K, X).
#include <array>
#include <cstdint>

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

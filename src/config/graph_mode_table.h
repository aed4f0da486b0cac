#pragma once
// The eight graphics modes that the configuration dialog offers.
#include <array>
#include <cstdint>

struct GraphModeEntry {
    const char* name;  // 7 characters, padded with blanks
    int16_t driver;
    int16_t mode;
    uint16_t width;
    uint16_t height;
    uint8_t fourPlanes;
};

inline constexpr std::array<GraphModeEntry, 8> kGraphModeTable = {{
    {"CGA    ", 1, 4, 640, 200, 0},
    {"MCGA   ", 2, 5, 640, 480, 0},
    {"EGALO  ", 3, 0, 640, 200, 1},
    {"EHAHI  ", 3, 1, 640, 350, 1},
    {"HERC   ", 7, 0, 720, 348, 0},
    {"AT&T   ", 8, 5, 640, 400, 0},
    {"VGA    ", 9, 2, 640, 480, 1},
    {"IBM8514", 6, 1, 1024, 768, 1},
}};

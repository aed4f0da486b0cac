/*
 * Converts colour numbers to light and back. The way back has no table of its own: it tries the
 * numbers one by one through the forward conversion, so both directions share one palette. Nothing
 * is kept between calls.
 */
#include "host/terminal_colours.h"

#include <algorithm>
#include <array>

namespace host {
namespace {

constexpr int kBasicColours = 16;
constexpr int kCubeSide = 6;
constexpr int kCubeStart = kBasicColours;
// 16 + 216 = 232, so the greys are 232 to 255.
constexpr int kGreyStart = kCubeStart + kCubeSide * kCubeSide * kCubeSide;
constexpr int kPaletteSize = 256;
constexpr std::array<uint8_t, kCubeSide> kCubeLevels = {0, 95, 135, 175, 215, 255};
constexpr int kFirstGrey = 8;
constexpr int kGreyStep = 10;

// The usual light of the 16 basic colours: black, the dark ones, grey, then the bright ones.
constexpr std::array<pc::Rgb, kBasicColours> kBasic = {{
    {0, 0, 0},
    {205, 0, 0},
    {0, 205, 0},
    {205, 205, 0},
    {0, 0, 238},
    {205, 0, 205},
    {0, 205, 205},
    {229, 229, 229},
    {127, 127, 127},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {92, 92, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

// Squared, since leaving out the root does not change which colour is nearer.
int distance(pc::Rgb a, pc::Rgb b) {
    const int red = a.red - b.red;
    const int green = a.green - b.green;
    const int blue = a.blue - b.blue;
    return red * red + green * green + blue * blue;
}

}  // namespace

pc::Rgb TerminalColourRgb(int index) {
    if (index < kCubeStart) {
        return kBasic[static_cast<std::size_t>(std::max(index, 0))];
    }
    if (index < kGreyStart) {
        // The cube offset is read as three base-6 digits, red first: index 110 gives 94, digits 2,
        // 3, 4, so 135, 175, 215.
        const int cube = index - kCubeStart;
        return {kCubeLevels[static_cast<std::size_t>(cube / (kCubeSide * kCubeSide))],
                kCubeLevels[static_cast<std::size_t>(cube / kCubeSide % kCubeSide)],
                kCubeLevels[static_cast<std::size_t>(cube % kCubeSide)]};
    }
    // Runs from 8 at 232 to 238 at 255; larger indexes are held at 255, which keeps the value
    // within a byte.
    const auto grey = static_cast<uint8_t>(
        kFirstGrey + kGreyStep * (std::min(index, kPaletteSize - 1) - kGreyStart));
    return {grey, grey, grey};
}

int NearestTerminalColour(pc::Rgb rgb, int available) {
    const int count = std::clamp(available, 1, kPaletteSize);
    int best = 0;
    for (int index = 1; index < count; ++index) {
        // Strictly less, so a tie keeps the lower number: pure white gives 15, not 231.
        if (distance(rgb, TerminalColourRgb(index)) < distance(rgb, TerminalColourRgb(best))) {
            best = index;
        }
    }
    return best;
}

}  // namespace host

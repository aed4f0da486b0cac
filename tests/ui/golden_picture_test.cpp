// End to end in virtual time: a picture sent as a line script, received by the whole program,
// and the snapshot compared pixel by pixel with what each row and column must show.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "support/receiver_run.h"

namespace {

using testing_support::Configuration;
using testing_support::PngImage;
using testing_support::ReceiverRun;

// How the screen shows a pixel, from the samples the row's lines hold at the column.
enum class Shows { Grey16, Dither2, DitherEga, ColourPlanes, ColourGrey16, ColourDither2 };

struct Case {
    const char* name;
    Configuration config;
    char modeKey;
    int maxX;
    int maxY;
    int xAspect;
    Shows shows;
};

// Test names and messages show the case by its name.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

struct ModeGeometry {
    int pictureLines;
    int sentLines;
    int samplesPerLine;
    bool colour;
};

ModeGeometry GeometryOf(char key) {
    switch (key) {
        case 'L':
            return {128, 128, 128, false};
        case 'M':
            return {128, 128, 256, false};
        case 'H':
            return {256, 256, 256, false};
        case 'C':
            return {128, 384, 128, true};
        case 'K':
            return {128, 384, 256, true};
        default:
            return {256, 768, 256, true};
    }
}

constexpr uint8_t kThresholds[4][4] = {
    {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {14, 7, 13, 5}};  // [column % 4][row % 4]

// The level of sample p of sent line j: changes along the line and from line to line, and covers
// every level.
uint8_t SentLevel(int line, int position) {
    return static_cast<uint8_t>((line * 5 + position / 6) % 16);
}

int Expected(Shows shows, const std::vector<int>& s, int c, int r) {
    const int t = kThresholds[c % 4][r % 4];
    switch (shows) {
        case Shows::Grey16:
            return s[0];
        case Shows::Dither2:
            return s[0] > t ? 1 : 0;
        case Shows::DitherEga:
            return s[0] > t ? 15 : 8;
        case Shows::ColourPlanes:
            return (s[0] > t) + 2 * (s[1] > t) + 4 * (s[2] > t);
        case Shows::ColourGrey16:
            return (s[0] + s[1] + s[2]) / 3;
        case Shows::ColourDither2:
            return (s[0] + s[1] + s[2]) / 3 > t ? 1 : 0;
    }
    return -1;
}

class GoldenPicture : public testing::TestWithParam<Case> {};

TEST_P(GoldenPicture, EveryRowAndColumnShowsItsSamples) {
    const Case& k = GetParam();
    const ModeGeometry mode = GeometryOf(k.modeKey);
    std::vector<std::vector<uint8_t>> sent(static_cast<std::size_t>(mode.sentLines));
    for (int j = 0; j < mode.sentLines; ++j) {
        for (int p = 0; p <= mode.samplesPerLine; ++p) {
            sent[static_cast<std::size_t>(j)].push_back(SentLevel(j, p));
        }
    }
    ReceiverRun run(k.config);
    const std::string keys =
        std::string("{Enter} ") + static_cast<char>(k.modeKey + 'a' - 'A') + " @end q";
    ASSERT_EQ(run.Run(run.LineInput(testing_support::PictureLineScript(sent)), keys), 0);
    const PngImage png = run.Snapshot();
    ASSERT_EQ(static_cast<int>(png.height), k.maxY + 1);

    // The picture is square on the screen, getmaxy rows high; its column c is at x = c + 1.
    const double aspect = k.xAspect / 10000.0;
    const int width = static_cast<int>(std::lround(k.maxY / aspect));
    // The panel's widest line, "P ... Palette setzen", reaches over the picture's last columns
    // and is drawn again after every key.
    const int panelColumn = width - 1 + (k.maxX - (width - 1)) / 2;
    const auto UnderPanelText = [&](int x, int y) {
        return k.shows == Shows::ColourPlanes && y >= 151 && y <= 158 && x >= panelColumn - 80;
    };
    int drawnRows = 0;
    for (int r = 0; r < k.maxY; ++r) {
        const int line =
            static_cast<int>(std::lround(r * static_cast<double>(mode.pictureLines) / k.maxY));
        const int firstBuffer = mode.colour ? 3 * line : line;
        const bool drawn = firstBuffer + (mode.colour ? 2 : 0) < mode.sentLines;
        drawnRows += drawn;
        for (int c = 0; c < width; ++c) {
            const int position =
                static_cast<int>(std::lround(c * mode.samplesPerLine * aspect / k.maxY));
            std::vector<int> samples;
            for (int scan = 0; scan < (mode.colour ? 3 : 1); ++scan) {
                samples.push_back(SentLevel(firstBuffer + scan, position));
            }
            if (UnderPanelText(c + 1, r)) {
                continue;
            }
            const int expected = drawn ? Expected(k.shows, samples, c, r) : 0;
            ASSERT_EQ(png.at(c + 1, r), expected) << "column " << c << " row " << r;
        }
        ASSERT_EQ(png.at(0, r), 0) << "column 0 is never drawn";
        if (!UnderPanelText(width + 1, r)) {
            ASSERT_EQ(png.at(width + 1, r), 0) << "right of the picture, row " << r;
        }
    }
    // Only a last row that rounds to the line behind the picture stays blank.
    EXPECT_GE(drawnRows, k.maxY - 1);
}

const Case kCases[] = {
    {"VgaModeL", {9, 2, 0, "", 1}, 'L', 639, 479, 10000, Shows::Grey16},
    {"VgaModeC", {9, 2, 0, "", 1}, 'C', 639, 479, 10000, Shows::ColourPlanes},
    {"CgaModeL", {1, 4, 0, "", 1}, 'L', 639, 199, 4167, Shows::Dither2},
    {"EgaHiColourModeK", {3, 1, 0, "", 2}, 'K', 639, 349, 7750, Shows::ColourPlanes},
    {"EgaHiMonoModeL", {3, 1, 1, "GRgr", 1}, 'L', 639, 349, 7750, Shows::Grey16},
    {"EgaLoColourModeM", {3, 0, 0, "", 1}, 'M', 639, 199, 4500, Shows::DitherEga},
    {"EgaHiMonoModeC", {3, 1, 1, "GRgr", 1}, 'C', 639, 349, 7750, Shows::ColourGrey16},
    {"HerculesModeH", {7, 0, 0, "", 1}, 'H', 719, 347, 7500, Shows::Dither2},
    {"AttModeX", {8, 5, 0, "", 1}, 'X', 639, 399, 8750, Shows::ColourDither2},
};

std::string CaseName(const testing::TestParamInfo<Case>& c) {
    return c.param.name;
}

INSTANTIATE_TEST_SUITE_P(Screens, GoldenPicture, testing::ValuesIn(kCases), CaseName);

}  // namespace

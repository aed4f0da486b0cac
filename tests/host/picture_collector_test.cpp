// The pictures the collector hands on are the picture area as the screen showed it at the end:
// every row, the light of every colour number after key P, and the lines received, however the
// picture ended.
#include "host/picture_collector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mode/mode_table.h"
#include "support/receiver_run.h"

namespace {

constexpr int kPanelReach = 470;

// Lines of levels that differ along and across them, so that a row or column kept out of place
// shows.
std::vector<std::vector<uint8_t>> PatternLines(int lines) {
    std::vector<std::vector<uint8_t>> sent(static_cast<std::size_t>(lines),
                                           std::vector<uint8_t>(257));
    for (std::size_t line = 0; line < sent.size(); ++line) {
        for (std::size_t p = 0; p < sent[line].size(); ++p) {
            sent[line][p] = static_cast<uint8_t>((line * 5 + p / 3) % 16);
        }
    }
    return sent;
}

struct CollectorCase {
    const char* name;
    int mode;          // the mode the picture is sent in
    int linesSent;     // of the mode's lines
    const char* keys;  // the mode's key is typed before the picture starts
};

// Mode C's picture is in after some 25 s. Keys at one moment are handled without a wait between
// them, where nothing is looked at: P and Q come apart.
const CollectorCase kCases[] = {
    {"WholeGreyPicture", 0, 128, "{Enter} @end q"},
    // P recolours the screen after the last row: only the palette changes.
    {"ColourOrderStepsAfterTheEnd", 3, 384, "{Enter} c @30 p @31 q"},
    {"ColourOrderStepsTwiceAfterTheEnd", 3, 384, "{Enter} c @30 p @30.5 p @31 q"},
    {"CutShort", 1, 100, "{Enter} m @end q"},
};

class PictureCollectorRun : public testing::TestWithParam<CollectorCase> {};

TEST_P(PictureCollectorRun, HandsOnThePictureAreaAsTheScreenShowsItAtTheEnd) {
    const CollectorCase c = GetParam();
    std::vector<host::ReceivedPicture> pictures;
    host::RunObserver observer;
    observer.picture = [&](const host::ReceivedPicture& p) { pictures.push_back(p); };
    testing_support::ReceiverRun run(testing_support::Configuration{});
    run.observer = &observer;
    const std::string input =
        run.LineInput(testing_support::PictureLineScript(PatternLines(c.linesSent)));
    ASSERT_EQ(run.Run(input, c.keys), 0);

    ASSERT_EQ(pictures.size(), 1u);
    const host::ReceivedPicture& picture = pictures[0];
    EXPECT_EQ(picture.mode, c.mode);
    // After the input's end the capture moves on a line per line time, up to the mode's last.
    const int modeLines = kModeTable[static_cast<std::size_t>(c.mode)].sentLines;
    EXPECT_GE(picture.linesReceived, c.linesSent);
    EXPECT_LE(picture.linesReceived, c.linesSent == modeLines ? modeLines : c.linesSent + 8);
    EXPECT_EQ(host::ReceivedToItsLastLine(picture), c.linesSent == modeLines);

    const testing_support::PngImage screen = run.Snapshot();
    ASSERT_EQ(picture.area.width, 479);
    ASSERT_EQ(picture.area.height, 479);
    EXPECT_EQ(picture.area.palette, screen.palette);
    int differing = 0;
    int drawn = 0;
    for (int y = 0; y < picture.area.height; ++y) {
        // The mode panel, drawn again after each key, reaches into the last columns.
        for (int x = 0; x < kPanelReach; ++x) {
            const uint8_t kept = picture.area.pixels[static_cast<std::size_t>(y * 479 + x)];
            differing += kept != screen.at(x + 1, y) ? 1 : 0;
            drawn += kept != 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(drawn, kPanelReach * 479 / 4 * c.linesSent / modeLines) << "the picture is there";
}

std::string CaseName(const testing::TestParamInfo<CollectorCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(PictureCollector, PictureCollectorRun, testing::ValuesIn(kCases),
                         CaseName);

}  // namespace

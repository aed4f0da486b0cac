// Where the screen goes in terminals of several sizes: the graphics screen at 4:3 above the
// status line and centred, the text rows following the cursor when not all 25 fit.
#include "host/terminal_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct AreaCase {
    int columns;
    int rows;
    host::CellArea expected;
};

class TerminalGraphicsArea : public testing::TestWithParam<AreaCase> {};

TEST_P(TerminalGraphicsArea, IsTheLargestFourToThreeAboveTheStatusLine) {
    const AreaCase& c = GetParam();
    const host::CellArea area = host::GraphicsArea(c.columns, c.rows);
    EXPECT_EQ(area, c.expected) << c.columns << " x " << c.rows;
    // With no rows at all the limit is 0 and not -1, so the empty area still passes.
    EXPECT_LE(area.row + area.rows, std::max(c.rows - 1, 0)) << "the last row stays free";
    EXPECT_LE(area.column + area.columns, c.columns);
}

// A cell counts as twice as high as it is wide, so 4:3 means 8 columns to 3 rows. In 80 x 24, 23
// rows are left above the status line: 23 * 8 / 3 gives 61 columns, and (80 - 61) / 2 puts 9
// before them, both rounded down. One row or none leaves an empty area.
INSTANTIATE_TEST_SUITE_P(Terminals, TerminalGraphicsArea,
                         testing::Values(AreaCase{80, 24, {9, 0, 61, 23}},
                                         AreaCase{100, 30, {11, 0, 77, 29}},
                                         AreaCase{200, 50, {35, 0, 130, 49}},
                                         // narrow and tall: the width decides
                                         AreaCase{40, 50, {0, 0, 40, 15}}, AreaCase{80, 1, {}},
                                         AreaCase{0, 0, {}}));

struct TextCase {
    int terminalRows;
    int cursorRow;
    int firstShown;
};

class TextRowsShown : public testing::TestWithParam<TextCase> {};

TEST_P(TextRowsShown, FollowTheCursorWhenNotAllFit) {
    const TextCase& c = GetParam();
    EXPECT_EQ(host::FirstTextRowShown(c.terminalRows, c.cursorRow), c.firstShown)
        << c.terminalRows << " rows, cursor on " << c.cursorRow;
}

// The status line takes one row, so 24 rows show 23 of text: cursor row 22 still fits from row 0,
// row 23 moves the view by 1. With 10 rows, cursor row 24 gives 24 - 9 + 1 = 16.
INSTANTIATE_TEST_SUITE_P(Terminals, TextRowsShown,
                         testing::Values(TextCase{26, 24, 0}, TextCase{40, 24, 0},
                                         TextCase{24, 0, 0}, TextCase{24, 22, 0},
                                         TextCase{24, 23, 1}, TextCase{24, 24, 2},
                                         TextCase{10, 24, 16}, TextCase{10, 5, 0}));

}  // namespace

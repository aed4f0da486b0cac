/*
 * Calls DrawNextRow directly on hand-set capture state, with a counting function as the renderer,
 * to check when a row is drawn and how displayRow moves. SetUp loads the program's starting data
 * first and then puts its own values over it. Each test sets captureLineIndex and displayRow
 * itself.
 */
#include <gtest/gtest.h>

#include "capture/capture_state.h"
#include "mode/picture_geometry.h"
#include "platform/machine.h"
#include "ui/data_segment.h"
#include "ui/main_program.h"

namespace {

int drawCalls = 0;
bool startWhileDrawing = false;

// Stands in for a renderer; a picture start may interrupt it, as the capture tick would.
void FakeRenderer() {
    ++drawCalls;
    if (startWhileDrawing) {
        displayRow = 0;
        captureLineIndex = 0;
    }
}

class RowStep : public testing::Test {
protected:
    void SetUp() override {
        pc::powerOn(pc::MachineSetup{});
        LoadDataSegment();
        drawCalls = 0;
        startWhileDrawing = false;
        currentRenderer = &FakeRenderer;
        colourMode = 0;
        lastRowIndex = 9;
        for (uint16_t r = 0; r <= lastRowIndex; ++r) {
            yMap[r] = static_cast<uint16_t>(r / 2);
        }
    }
};

TEST_F(RowStep, DrawsOnlyRowsWhoseLinesAreComplete) {
    captureLineIndex = 2;  // lines 0 and 1 complete: rows 0 to 3
    for (uint16_t row = 0; row < 4; ++row) {
        displayRow = row;
        DrawNextRow();
        EXPECT_EQ(displayRow, row + 1);
    }
    DrawNextRow();
    EXPECT_EQ(displayRow, 4) << "row 4 needs line 2";
    EXPECT_EQ(drawCalls, 4);
}

TEST_F(RowStep, ColourRowsWaitForTheirThirdScan) {
    colourMode = 1;
    yMap[0] = 0;
    displayRow = 0;
    captureLineIndex = 2;
    DrawNextRow();
    EXPECT_EQ(drawCalls, 0);
    captureLineIndex = 3;
    DrawNextRow();
    EXPECT_EQ(drawCalls, 1);
}

TEST_F(RowStep, AStartDuringTheDrawingIsKeptAlsoOnRowZero) {
    // On row 0 the start leaves displayRow at the value it already had, so comparing it before and
    // after the drawing would miss the start and step on to row 1.
    for (const uint16_t row : {uint16_t{0}, uint16_t{3}}) {
        captureLineIndex = 5;
        displayRow = row;
        startWhileDrawing = true;
        DrawNextRow();
        EXPECT_EQ(displayRow, 0) << "row " << row;
    }
}

TEST_F(RowStep, NothingWithoutARendererOrBelowThePicture) {
    // With 100 lines complete, no row waits for data: row 10 stays undrawn only because it lies
    // past lastRowIndex, 9.
    captureLineIndex = 100;
    displayRow = 10;
    DrawNextRow();
    EXPECT_EQ(displayRow, 10);
    currentRenderer = nullptr;
    displayRow = 0;
    DrawNextRow();
    EXPECT_EQ(displayRow, 0);
    EXPECT_EQ(drawCalls, 0);
}

}  // namespace

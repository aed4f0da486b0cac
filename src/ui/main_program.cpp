#include "ui/main_program.h"

#include "capture/capture_state.h"
#include "capture/capture_tick.h"
#include "config/configuration.h"
#include "mode/calibrate.h"
#include "mode/picture_geometry.h"
#include "mode/sample_clock.h"
#include "mode/setup_mode.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "platform/interrupts.h"
#include "render/colour_order.h"
#include "ui/commands.h"
#include "ui/panel.h"
#include "ui/startup.h"

namespace {

uint8_t lastKey;

void Execute(const Command& command) {
    switch (command.kind) {
        case Command::Kind::SelectMode:
            currentSstvMode = command.mode;
            SetupMode(currentSstvMode);
            break;
        case Command::Kind::NextColourOrder:
            NextColourOrder();
            break;
        case Command::Kind::Restart:
            RestartCapture();
            break;
        case Command::Kind::Quit:
        case Command::Kind::None:
            break;
    }
}

// A row is ready once the capture has moved past every line buffer its renderer reads.
bool RowReady(uint16_t row) {
    return LastLineOfRow(row) < captureLineIndex;
}

}  // namespace

uint16_t LastLineOfRow(uint16_t row) {
    return colourMode != 0 ? static_cast<uint16_t>(yMap[row] + 2) : yMap[row];
}

void LoadMainProgramData() {
    lastKey = ' ';
}

void DrawNextRow() {
    const uint16_t row = displayRow;
    if (currentRenderer == nullptr || row > lastRowIndex || !RowReady(row)) {
        return;
    }
    const uint16_t lineBefore = captureLineIndex;
    currentRenderer();
    // A picture start during the drawing has set the display row to 0 and moved the capture back
    // to buffer 0: keep that, also when the row just drawn was row 0.
    disable();
    if (displayRow == row && captureLineIndex >= lineBefore) {
        displayRow = static_cast<uint16_t>(row + 1);
    }
    enable();
}

void MainProgram() {
    setCtrlBreakCheck(false);
    lastKey = ' ';
    LoadOrAskConfig();
    StartUp();
    Calibrate();
    SetupMode(currentSstvMode);
    ShowPanel();
    do {
        if (kbhit()) {
            lastKey = UpperCaseKey(getch());
            Execute(
                CommandForKey(lastKey, ColourOrdersApply(colourMode, graphDriver, monoMonitor)));
            ShowPanel();
        }
        DrawNextRow();
    } while (lastKey != 'Q');
    RestoreTimer();
    restorecrtmode();
    clrscr();
    halt(0);
}

#include "host/terminal_layout.h"

#include <algorithm>

#include "platform/video_adapter.h"

namespace host {
namespace {

// A cell is about half as wide as high, so 4:3 is 8 cells across for every 3 down.
constexpr int kColumnsPerThreeRows = 8;

}  // namespace

int ScreenRows(int terminalRows) {
    return std::max(terminalRows - 1, 0);
}

CellArea GraphicsArea(int terminalColumns, int terminalRows) {
    const int rows = std::min(ScreenRows(terminalRows), terminalColumns * 3 / kColumnsPerThreeRows);
    const int columns = std::min(terminalColumns, rows * kColumnsPerThreeRows / 3);
    if (rows <= 0 || columns <= 0) {
        return {};
    }
    return {(terminalColumns - columns) / 2, 0, columns, rows};
}

int FirstTextRowShown(int terminalRows, int cursorRow) {
    const int shown = std::min(ScreenRows(terminalRows), pc::kTextRows);
    if (shown <= 0) {
        return 0;
    }
    return std::clamp(cursorRow - (shown - 1), 0, pc::kTextRows - shown);
}

}  // namespace host

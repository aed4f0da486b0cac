#pragma once
// Where the PC's screen goes in a terminal of a given size: everything above the last row, which
// is kept for the status line.
namespace host {

struct CellArea {
    int column = 0;
    int row = 0;
    int columns = 0;
    int rows = 0;
    bool operator==(const CellArea&) const = default;
};

// The rows above the status line.
int ScreenRows(int terminalRows);

// The largest area at 4:3 above the status line, centred across, for cells twice as high as
// wide: where the graphics screen is drawn.
CellArea GraphicsArea(int terminalColumns, int terminalRows);

// The first of the 25 text rows shown when fewer fit: the view follows the cursor's row.
int FirstTextRowShown(int terminalRows, int cursorRow);

}  // namespace host

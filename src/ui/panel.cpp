/*
 * Draws the text panel to the right of the picture from the current mode, colour order and screen
 * size. ShowPanel can be called again at any time after mode set-up: it blanks the parts that vary
 * before writing them and leaves the viewport at full screen.
 */
#include "ui/panel.h"

#include <array>

#include "config/configuration.h"
#include "mode/picture_geometry.h"
#include "mode/setup_mode.h"
#include "platform/cp437.h"
#include "platform/graphics.h"
#include "render/colour_order.h"

namespace {

constexpr std::array<const char*, 6> kModeNames = {" 8 Sek ",      "16 Sek",       "32 Sek",
                                                   "24 Sek Farbe", "48 Sek Farbe", "96 Sek Farbe"};
constexpr std::array<const char*, 3> kOrderNames = {"R G B", "G B R", "B R G"};
// Each line is padded to 19 characters, so that centred text still lines up at its left edge.
constexpr std::array<const char*, 6> kModeLines = {
    "L .... 8 Sekunden  ", "M ... 16 Sekunden  ", "H ... 32 Sekunden  ",
    "C ... 24 Sek. Farbe", "K ... 48 Sek. Farbe", "X ... 96 Sek. Farbe",
};

constexpr int kModeNameY = 30;
constexpr int kFirstModeLineY = 50;
constexpr int kLineSpacing = 10;
constexpr int kOrderBoxHalfWidth = 30;

void ClearArea(int left, int top, int right, int bottom) {
    setviewport(left, top, right, bottom, 0);
    clearviewport();
    // Text positions count from the viewport's corner, so the full screen must be restored before
    // the next outtextxy.
    setviewport(0, 0, getmaxx(), getmaxy(), 0);
}

}  // namespace

bool PaletteBlockShown() {
    return ColourOrdersApply(colourMode, static_cast<int16_t>(graphDriver & 0xFF), monoMonitor);
}

void ShowPanel() {
    settextjustify(CENTER_TEXT, CENTER_TEXT);
    // The middle of the space beside the picture: with last column 511 and getmaxx() 639 it is 511
    // + 128 / 2 = 575.
    const int32_t column = int32_t{lastColumnIndex} + (getmaxx() - int32_t{lastColumnIndex}) / 2;
    const int x = static_cast<int>(column);
    outtextxy(x, 20, "Modus");
    // outtextxy leaves the background as it is, so a former mode name would show through the new
    // one.
    ClearArea(lastColumnIndex + 2, 25, getmaxx(), 35);
    outtextxy(x, kModeNameY, kModeNames[currentSstvMode]);
    for (std::size_t i = 0; i < kModeLines.size(); ++i) {
        outtextxy(x, kFirstModeLineY + static_cast<int>(i) * kLineSpacing, kModeLines[i]);
    }
    if (PaletteBlockShown()) {
        outtextxy(x, 120, "Palette");
        setviewport(x - kOrderBoxHalfWidth, 130, x + kOrderBoxHalfWidth, 140, 0);
        clearviewport();
        // Relative to the box just set: 30 across and 5 down is screen position (x, 135), the
        // box's centre.
        outtextxy(kOrderBoxHalfWidth, 5, kOrderNames[colourOrder % kOrderNames.size()]);
        setviewport(0, 0, getmaxx(), getmaxy(), 0);
        outtextxy(x, 155, "P ... Palette setzen");
    } else {
        // A palette block left from a colour mode would name an order that no longer applies.
        ClearArea(lastColumnIndex + 2, 115, getmaxx(), 159);
    }
    outtextxy(x, 165, "R ... Zwangsstart ");
    outtextxy(x, 175, "Q ... Programmende");
}

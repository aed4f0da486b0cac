// Viewports, clearing, the drawing colour and text in the 8 x 8 font.
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/fonts.h"
#include "platform/graphics_state.h"

namespace {

constexpr int kGlyphSize = 8;
constexpr unsigned kLeftmost = 0x80;

bool validJustify(int justify) {
    return justify >= 0 && justify <= 2;
}

}  // namespace

void setviewport(int left, int top, int right, int bottom, int /*clip*/) {
    pc::GraphicsLibrary& library = pc::graphicsLibrary();
    if (!pc::drawing()) {
        return;
    }
    if (left < 0 || top < 0 || left > right || top > bottom || right > library.screen->maxX ||
        bottom > library.screen->maxY) {
        library.result = grError;
        return;
    }
    library.viewport = {left, top, right, bottom};
}

void clearviewport() {
    if (!pc::drawing()) {
        return;
    }
    const pc::Viewport& v = pc::graphicsLibrary().viewport;
    pc::video().fill(v.left, v.top, v.right, v.bottom, 0);
}

void cleardevice() {
    if (!pc::drawing()) {
        return;
    }
    const pc::GraphicsScreen& screen = *pc::graphicsLibrary().screen;
    pc::video().fill(0, 0, screen.maxX, screen.maxY, 0);
}

void settextjustify(int horizontal, int vertical) {
    pc::GraphicsLibrary& library = pc::graphicsLibrary();
    if (!validJustify(horizontal) || !validJustify(vertical)) {
        library.result = grError;
        return;
    }
    library.horizontalJustify = horizontal;
    library.verticalJustify = vertical;
}

// The text's box is moved left by 0, a half or a whole text width for left, centred and right
// text, and up by a whole, a half or no text height for bottom, centred and top text; halves round
// down, so a centred box of even width has x as its first pixel right of the middle.
void outtextxy(int x, int y, const char* text) {
    if (!pc::drawing() || text == nullptr) {
        return;
    }
    const pc::GraphicsLibrary& library = pc::graphicsLibrary();
    const int length = static_cast<int>(std::strlen(text));
    const int width = length * kGlyphSize;
    const int left = library.viewport.left + x - library.horizontalJustify * width / 2;
    const int top =
        library.viewport.top + y - (TOP_TEXT - library.verticalJustify) * kGlyphSize / 2;
    pc::VideoAdapter& adapter = pc::video();
    const pc::GraphicsScreen& screen = *library.screen;
    const int endColumn = screen.maxX + 1;
    const int firstRow = std::max(top, 0);
    const int endRow = std::min(top + kGlyphSize, screen.maxY + 1);
    for (int py = firstRow; py < endRow; ++py) {
        uint8_t* const row = adapter.pixelRow(py);
        const auto glyphRow = static_cast<std::size_t>(py - top);
        for (int i = 0; i < length; ++i) {
            const int glyphLeft = left + i * kGlyphSize;
            // Only the set bits are written, leftmost first: the pixels between are not read,
            // so that screen memory first touched by text is not mapped twice.
            for (unsigned bits = pc::kFont8x8[static_cast<uint8_t>(text[i])][glyphRow];
                 bits != 0;) {
                const int column = std::countl_zero(static_cast<uint8_t>(bits));
                bits &= ~(kLeftmost >> column);
                const int px = glyphLeft + column;
                if (px >= 0 && px < endColumn) {
                    row[px] = library.colour;
                }
            }
        }
    }
    adapter.drew(left, top, left + width - 1, top + kGlyphSize - 1);
}

void setcolor(int colour) {
    pc::GraphicsLibrary& library = pc::graphicsLibrary();
    if (library.screen == nullptr) {
        return;
    }
    library.colour = library.screen->planes == 4 ? static_cast<uint8_t>(colour & 15)
                                                 : static_cast<uint8_t>(colour != 0 ? 1 : 0);
}

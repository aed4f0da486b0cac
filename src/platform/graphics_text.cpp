// Viewports, clearing, the drawing colour and text in the 8 x 8 font.
#include <algorithm>
#include <cstring>

#include "platform/fonts.h"
#include "platform/graphics_state.h"
#include "platform/plane_bits.h"

namespace {

constexpr int kGlyphSize = 8;
constexpr uint64_t kEachByte = 0x0101010101010101u;
constexpr uint64_t kByteMask = 0xFF;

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
    const uint64_t colours = uint64_t{library.colour} * kEachByte;
    for (int py = firstRow; py < endRow; ++py) {
        uint8_t* const row = adapter.pixelRow(py);
        const auto glyphRow = static_cast<std::size_t>(py - top);
        for (int i = 0; i < length; ++i) {
            const uint8_t bits = pc::kFont8x8[static_cast<uint8_t>(text[i])][glyphRow];
            const int glyphLeft = left + i * kGlyphSize;
            if (glyphLeft >= 0 && glyphLeft + kGlyphSize <= endColumn) {
                // The glyph row's eight pixels at once: its set bits take the colour.
                const uint64_t lit = pc::kPlaneByteSpread[bits] * kByteMask;
                pc::storePixels(row + glyphLeft,
                                (pc::loadEightPixels(row + glyphLeft) & ~lit) | (colours & lit),
                                kGlyphSize);
                continue;
            }
            for (int column = 0; column < kGlyphSize; ++column) {
                const int px = glyphLeft + column;
                if (((bits << column) & 0x80) != 0 && px >= 0 && px < endColumn) {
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

// Viewports, clearing, the drawing colour and text in the 8 x 8 font.
#include <cstring>

#include "platform/fonts.h"
#include "platform/graphics_state.h"

namespace {

constexpr int kGlyphSize = 8;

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
    const int width = static_cast<int>(std::strlen(text)) * kGlyphSize;
    const int left = library.viewport.left + x - library.horizontalJustify * width / 2;
    const int top =
        library.viewport.top + y - (TOP_TEXT - library.verticalJustify) * kGlyphSize / 2;
    pc::VideoAdapter& adapter = pc::video();
    const pc::GraphicsScreen& screen = *library.screen;
    for (int i = 0; text[i] != '\0'; ++i) {
        const pc::Glyph8x8& glyph = pc::kFont8x8[static_cast<uint8_t>(text[i])];
        for (int row = 0; row < kGlyphSize; ++row) {
            const int py = top + row;
            for (int column = 0; column < kGlyphSize; ++column) {
                const int px = left + i * kGlyphSize + column;
                if (((glyph[static_cast<std::size_t>(row)] << column) & 0x80) != 0 && px >= 0 &&
                    py >= 0 && px <= screen.maxX && py <= screen.maxY) {
                    adapter.pixelRow(py)[px] = library.colour;
                }
            }
        }
    }
    adapter.changed();
}

void setcolor(int colour) {
    pc::GraphicsLibrary& library = pc::graphicsLibrary();
    if (library.screen == nullptr) {
        return;
    }
    library.colour = library.screen->planes == 4 ? static_cast<uint8_t>(colour & 15)
                                                 : static_cast<uint8_t>(colour != 0 ? 1 : 0);
}

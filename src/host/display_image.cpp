/*
 * Produces the image of the emulated screen and the size it is shown at. A graphics mode hands out
 * the adapter's last graphics screen, while a text mode is drawn afresh from its cells, font and
 * cursor on each call. Pixels are colour numbers that index the image's palette.
 */
#include "host/display_image.h"

#include "platform/fonts.h"

namespace host {
namespace {

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;
constexpr int kTextColours = 16;
// The cursor's scan lines within its cell, as the adapter shows it after a mode set.
constexpr int kCursorFirstLine = 14;
constexpr uint8_t kForegroundBits = 0x0F;
constexpr uint8_t kBackgroundBits = 0x07;  // bit 7 would blink, which is not shown

pc::ScreenImage textScreen(const pc::VideoAdapter& adapter) {
    pc::ScreenImage image;
    image.width = pc::kTextColumns * kGlyphWidth;
    image.height = pc::kTextRows * kGlyphHeight;
    image.pixels.resize(static_cast<std::size_t>(image.width) *
                        static_cast<std::size_t>(image.height));
    for (int colour = 0; colour < kTextColours; ++colour) {
        image.palette.push_back(adapter.colourRgb(colour));
    }
    const pc::CursorPosition cursor = adapter.cursor();
    for (int row = 0; row < pc::kTextRows; ++row) {
        for (int column = 0; column < pc::kTextColumns; ++column) {
            const pc::TextCell cell = adapter.cell(column, row);
            const uint8_t foreground = cell.attribute & kForegroundBits;
            // The low four bits are the foreground and the next three the background: attribute
            // 0x1F gives foreground 15 on background 1.
            const uint8_t background = (cell.attribute >> 4) & kBackgroundBits;
            const bool cursorCell = cursor.column == column && cursor.row == row;
            const pc::Glyph8x16& glyph = pc::kFont8x16[cell.character];
            for (int line = 0; line < kGlyphHeight; ++line) {
                const bool cursorLine = cursorCell && line >= kCursorFirstLine;
                // On the cursor's lines all eight pixels take the foreground colour, in place of
                // the glyph's own bits.
                const uint8_t bits =
                    cursorLine ? uint8_t{0xFF} : glyph[static_cast<std::size_t>(line)];
                uint8_t* out = image.pixels.data() +
                               static_cast<std::size_t>(row * kGlyphHeight + line) *
                                   static_cast<std::size_t>(image.width) +
                               static_cast<std::size_t>(column * kGlyphWidth);
                for (int x = 0; x < kGlyphWidth; ++x) {
                    // The highest bit is the leftmost pixel.
                    out[x] = (bits & (0x80 >> x)) != 0 ? foreground : background;
                }
            }
        }
    }
    return image;
}

}  // namespace

pc::ScreenImage ShownScreen() {
    const pc::VideoAdapter& adapter = pc::video();
    if (adapter.mode().graphics) {
        return *adapter.lastGraphicsScreen();
    }
    return textScreen(adapter);
}

// 320 x 200 is shown at 320 x 240; the height given matters only in that a size without area
// yields 0 x 0.
ShownSize ShownSizeOf(int width, int height) {
    if (width <= 0 || height <= 0) {
        return {};
    }
    return {width, width * 3 / 4};
}

}  // namespace host

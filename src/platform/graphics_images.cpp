// Images in the library's plane format: a word width - 1, a word height - 1, then per row one
// block of ceil(width / 8) bytes per plane, bit 7 leftmost; four planes come as 3, 2, 1, 0.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/graphics_state.h"
#include "platform/plane_bits.h"

namespace {

// Copies rectangles between the adapter's one-byte-per-pixel rows and packed plane images in the
// caller's memory. A caller asks imagesize for the buffer size, fills the buffer with getimage and
// draws it with putimage. Coordinates for the two copies are relative to the viewport's corner.
// The image records its width and height but not its plane count, so it must be drawn on a screen
// with as many planes as the one it came from.
constexpr int kHeaderBytes = 4;
constexpr unsigned kImageSizeSlack = 6;  // the header and a spare word
constexpr unsigned kImageSizeLimit = 0xFFFF;
constexpr int kPixelsPerByte = 8;

// Rounds up to whole bytes: 13 pixels take 20 / 8 = 2 bytes.
int bytesPerPlaneRow(int width) {
    return (width + kPixelsPerByte - 1) / kPixelsPerByte;
}

// Low byte first, whatever the host's byte order, and without needing an aligned address.
uint16_t readWord(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void writeWord(uint8_t* p, int value) {
    p[0] = static_cast<uint8_t>(value & 0xFF);
    p[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// Whether every byte of a row's plane blocks is 0: the row is colour 0 throughout.
bool allZero(const uint8_t* bytes, std::size_t count) {
    uint8_t any = 0;
    for (std::size_t i = 0; i < count; ++i) {
        any = static_cast<uint8_t>(any | bytes[i]);
    }
    return any == 0;
}

}  // namespace

unsigned imagesize(int left, int top, int right, int bottom) {
    pc::GraphicsLibrary& library = pc::graphicsLibrary();
    if (library.screen == nullptr) {
        library.result = grNoInitGraph;
        return 0;
    }
    // Both corners belong to the image, hence the 1 added; they may come in either order.
    const uint64_t width = static_cast<uint64_t>(std::abs(right - left)) + 1;
    const uint64_t height = static_cast<uint64_t>(std::abs(bottom - top)) + 1;
    const uint64_t size = static_cast<uint64_t>(library.screen->planes) *
                              static_cast<uint64_t>(bytesPerPlaneRow(static_cast<int>(width))) *
                              height +
                          kImageSizeSlack;
    // A full 640 x 200 two-colour screen needs 1 * 80 * 200 + 6 = 16006 bytes. A full 640 x 480
    // screen with four planes needs 4 * 80 * 480 + 6 = 153606, so it gets grError and the limit as
    // its size.
    if (size > kImageSizeLimit) {
        library.result = grError;
        return kImageSizeLimit;
    }
    return static_cast<unsigned>(size);
}

// The buffer's length is not passed in, so the caller must provide at least what imagesize reports
// for the same corners.
void getimage(int left, int top, int right, int bottom, void* image) {
    if (!pc::drawing() || image == nullptr) {
        return;
    }
    const pc::GraphicsLibrary& library = pc::graphicsLibrary();
    const int x0 = library.viewport.left + std::min(left, right);
    const int y0 = library.viewport.top + std::min(top, bottom);
    const int width = std::abs(right - left) + 1;
    const int height = std::abs(bottom - top) + 1;
    const int planes = library.screen->planes;
    const bool twoColour = planes == 1;
    const std::size_t block = static_cast<std::size_t>(bytesPerPlaneRow(width));
    const pc::VideoAdapter& adapter = pc::video();
    // The part of each row that lies on the screen; the rest, and the last byte's spare bits,
    // read as colour 0.
    const int firstShown = std::max(x0, 0);
    // One past the last visible column. When the rectangle misses the screen sideways, this is not
    // above firstShown and the row copy is skipped.
    const int endShown = std::min(x0 + width, adapter.mode().width);
    std::vector<uint8_t> colours(block * kPixelsPerByte);
    auto* out = static_cast<uint8_t*>(image);
    writeWord(out, width - 1);
    writeWord(out + 2, height - 1);
    out += kHeaderBytes;
    for (int y = y0; y < y0 + height; ++y) {
        std::fill(colours.begin(), colours.end(), uint8_t{0});
        if (y >= 0 && y < adapter.mode().height && firstShown < endShown) {
            const uint8_t* const row = adapter.pixelRow(y);
            // The shift keeps columns in place when the left edge is cut off: with x0 = -3, screen
            // column 0 goes to index 3 and the first three pixels stay 0.
            std::copy(row + firstShown, row + endShown, colours.begin() + (firstShown - x0));
        }
        for (int plane = planes - 1; plane >= 0; --plane) {
            for (std::size_t j = 0; j < block; ++j) {
                const uint64_t eight = pc::loadEightPixels(colours.data() + j * kPixelsPerByte);
                *out++ = twoColour ? pc::planeByte(pc::litBytes(eight), 0)
                                   : pc::planeByte(eight, static_cast<unsigned>(plane));
            }
        }
    }
}

void putimage(int left, int top, const void* image, int op) {
    if (!pc::drawing() || image == nullptr || op != COPY_PUT) {
        return;
    }
    const pc::GraphicsLibrary& library = pc::graphicsLibrary();
    const auto* in = static_cast<const uint8_t*>(image);
    const int width = readWord(in) + 1;
    const int height = readWord(in + 2) + 1;
    const int x = library.viewport.left + left;
    const int y = library.viewport.top + top;
    const pc::GraphicsScreen& screen = *library.screen;
    // An image that crosses the left, top or right edge of the screen is not drawn at all; one
    // that crosses the bottom loses only the rows below it.
    if (x < 0 || y < 0 || x + width - 1 > screen.maxX) {
        return;
    }
    const int rows = std::min(height, screen.maxY - y + 1);
    const std::size_t block = static_cast<std::size_t>(bytesPerPlaneRow(width));
    // Rows are stepped over by the current screen's plane count, not by anything stored in the
    // image.
    const std::size_t rowBytes = static_cast<std::size_t>(screen.planes) * block;
    const std::size_t fullBytes = static_cast<std::size_t>(width / kPixelsPerByte);
    const std::size_t tail = static_cast<std::size_t>(width % kPixelsPerByte);
    const bool fourPlanes = screen.planes == 4;
    const uint8_t* row = in + kHeaderBytes;
    pc::VideoAdapter& adapter = pc::video();
    for (int r = 0; r < rows; ++r, row += rowBytes) {
        uint8_t* out = adapter.pixelRow(y + r) + x;
        // A shortcut for blank rows, which gives the same pixels as unpacking them would.
        if (allZero(row, rowBytes)) {
            std::fill(out, out + width, uint8_t{0});
            continue;
        }
        const auto eightPixels = [row, block, fourPlanes](std::size_t j) {
            const auto& spread = pc::kPlaneByteSpread;
            if (!fourPlanes) {
                return spread[row[j]];
            }
            // The blocks weigh 8, 4, 2 and 1 in their stored order, so a pixel set in the first
            // and third block gets colour 8 + 2 = 10.
            return spread[row[j]] << 3 | spread[row[block + j]] << 2 |
                   spread[row[2 * block + j]] << 1 | spread[row[3 * block + j]];
        };
        for (std::size_t j = 0; j < fullBytes; ++j, out += kPixelsPerByte) {
            pc::storePixels(out, eightPixels(j), kPixelsPerByte);
        }
        // A width of 13 leaves 5 pixels after one full byte. Storing just those keeps the padding
        // bits from overwriting the screen to the right of the image.
        if (tail != 0) {
            pc::storePixels(out, eightPixels(fullBytes), tail);
        }
    }
    // The pixels were written straight into the adapter's rows, so it has to be told which
    // rectangle changed.
    adapter.drew(x, y, x + width - 1, y + rows - 1);
}

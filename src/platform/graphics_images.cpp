// Images in the library's plane format: a word width - 1, a word height - 1, then per row one
// block of ceil(width / 8) bytes per plane, bit 7 leftmost; four planes come as 3, 2, 1, 0.
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "platform/graphics_state.h"

namespace {

constexpr int kHeaderBytes = 4;
constexpr unsigned kImageSizeSlack = 6;  // the header and a spare word
constexpr unsigned kImageSizeLimit = 0xFFFF;
constexpr int kPixelsPerByte = 8;

// For each plane byte the eight pixels it holds as bytes 0 or 1, in screen order in memory.
constexpr std::array<uint64_t, 256> kSpread = [] {
    std::array<uint64_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        for (unsigned k = 0; k < 8; ++k) {
            const unsigned shift = std::endian::native == std::endian::little ? 8 * k : 8 * (7 - k);
            table[b] |= uint64_t{(b >> (7 - k)) & 1} << shift;
        }
    }
    return table;
}();

int bytesPerPlaneRow(int width) {
    return (width + kPixelsPerByte - 1) / kPixelsPerByte;
}

uint16_t readWord(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void writeWord(uint8_t* p, int value) {
    p[0] = static_cast<uint8_t>(value & 0xFF);
    p[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// Bit `bit` of eight pixels from (x, y) rightwards, packed leftmost into bit 7; a plane of a
// two-colour screen holds "lit".
uint8_t packPlaneByte(int x, int y, int count, int bit, bool twoColour) {
    uint8_t packed = 0;
    for (int k = 0; k < count; ++k) {
        const uint8_t colour = pc::video().pixel(x + k, y);
        const bool set = twoColour ? colour != 0 : ((colour >> bit) & 1) != 0;
        packed = static_cast<uint8_t>(packed | (set ? 0x80 >> k : 0));
    }
    return packed;
}

}  // namespace

unsigned imagesize(int left, int top, int right, int bottom) {
    pc::GraphicsLibrary& library = pc::graphicsLibrary();
    if (library.screen == nullptr) {
        library.result = grNoInitGraph;
        return 0;
    }
    const uint64_t width = static_cast<uint64_t>(std::abs(right - left)) + 1;
    const uint64_t height = static_cast<uint64_t>(std::abs(bottom - top)) + 1;
    const uint64_t size = static_cast<uint64_t>(library.screen->planes) *
                              static_cast<uint64_t>(bytesPerPlaneRow(static_cast<int>(width))) *
                              height +
                          kImageSizeSlack;
    if (size > kImageSizeLimit) {
        library.result = grError;
        return kImageSizeLimit;
    }
    return static_cast<unsigned>(size);
}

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
    auto* out = static_cast<uint8_t*>(image);
    writeWord(out, width - 1);
    writeWord(out + 2, height - 1);
    out += kHeaderBytes;
    for (int y = y0; y < y0 + height; ++y) {
        for (int plane = planes - 1; plane >= 0; --plane) {
            for (int x = x0; x < x0 + width; x += kPixelsPerByte) {
                *out++ =
                    packPlaneByte(x, y, std::min(kPixelsPerByte, x0 + width - x), plane, twoColour);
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
    if (x < 0 || y < 0 || x + width - 1 > screen.maxX) {
        return;
    }
    const int rows = std::min(height, screen.maxY - y + 1);
    const std::size_t block = static_cast<std::size_t>(bytesPerPlaneRow(width));
    const std::size_t fullBytes = static_cast<std::size_t>(width / kPixelsPerByte);
    const std::size_t tail = static_cast<std::size_t>(width % kPixelsPerByte);
    const bool fourPlanes = screen.planes == 4;
    const uint8_t* row = in + kHeaderBytes;
    pc::VideoAdapter& adapter = pc::video();
    for (int r = 0; r < rows; ++r) {
        uint8_t* out = adapter.pixelRow(y + r) + x;
        const auto eightPixels = [row, block, fourPlanes](std::size_t j) {
            if (!fourPlanes) {
                return kSpread[row[j]];
            }
            return kSpread[row[j]] << 3 | kSpread[row[block + j]] << 2 |
                   kSpread[row[2 * block + j]] << 1 | kSpread[row[3 * block + j]];
        };
        for (std::size_t j = 0; j < fullBytes; ++j, out += kPixelsPerByte) {
            const uint64_t pixels = eightPixels(j);
            std::memcpy(out, &pixels, sizeof pixels);
        }
        if (tail != 0) {
            const uint64_t pixels = eightPixels(fullBytes);
            std::memcpy(out, &pixels, tail);
        }
        row += static_cast<std::size_t>(screen.planes) * block;
    }
    adapter.changed();
}

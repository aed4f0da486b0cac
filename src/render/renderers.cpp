// The six line renderers. Every one reads the display row once, picks one sample per column
// through the x-map, packs the pixels eight at a time into the byte of each plane row, and draws
// the image row with a single putimage. Integers only: the renderers run once per
// screen row and have to keep pace with the capture.
#include "render/renderers.h"

#include "capture/capture_state.h"
#include "capture/line_store.h"
#include "mode/picture_geometry.h"
#include "platform/graphics.h"
#include "platform/plane_bits.h"
#include "render/image_row.h"
#include "render/repeated_rows.h"

const uint8_t DitherMatrix[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 14, 7, 13, 5};

namespace {

constexpr unsigned kColumnsPerByte = 8;
constexpr unsigned kDitherSize = 4;
constexpr uint8_t kAllLit = 0xFF;

// The thresholds of one screen row, indexed by column mod 4.
struct RowThresholds {
    uint8_t t[kDitherSize];
};

RowThresholds thresholdsOf(uint16_t row) {
    const unsigned phase = row % kDitherSize;
    return {{DitherMatrix[0 * kDitherSize + phase], DitherMatrix[1 * kDitherSize + phase],
             DitherMatrix[2 * kDitherSize + phase], DitherMatrix[3 * kDitherSize + phase]}};
}

// Plane row k of scan line 0 starts at kImageRowData + k * bytes per plane row.
uint8_t* planeRow(unsigned k) {
    return ImageRow + kImageRowData + k * bytesPerPlaneRow;
}

// The same byte of each of kPlanes plane rows from up to eight columns' colours, the highest of
// kPlanes bits into the first plane row; a short last group keeps its first column in bit 7.
template <unsigned kPlanes>
inline void storeGroup(uint8_t* out, unsigned planeBytes, uint64_t colours) {
#pragma GCC unroll 4
    for (unsigned p = 0; p < kPlanes; ++p) {
        out[p * planeBytes] = pc::planeByte(colours, kPlanes - 1 - p);
    }
}

// Fills kPlanes plane rows of scan line 0 from out on for the picture's columns. pixel(i, i mod
// 4) gives column i's colour bits. Groups of eight start at multiples of 8, so column mod 4 is
// the position in the group mod 4: unrolled, the threshold indices are constants.
template <unsigned kPlanes, typename Pixel>
inline void packColumns(uint8_t* out, const Pixel& pixel) {
    const unsigned width = lastColumnIndex + 1u;
    const unsigned planeBytes = bytesPerPlaneRow;
    const unsigned fullBytes = width / kColumnsPerByte;
    const unsigned tail = width % kColumnsPerByte;
    unsigned column = 0;
    for (unsigned j = 0; j < fullBytes; ++j) {
        uint64_t colours = 0;
#pragma GCC unroll 8
        for (unsigned k = 0; k < kColumnsPerByte; ++k) {
            colours |= uint64_t{pixel(column + k, k % kDitherSize)} << (kColumnsPerByte * k);
        }
        storeGroup<kPlanes>(out + j, planeBytes, colours);
        column += kColumnsPerByte;
    }
    if (tail != 0) {
        uint64_t colours = 0;
        for (unsigned k = 0; k < tail; ++k) {
            colours |= uint64_t{pixel(column + k, k % kDitherSize)} << (kColumnsPerByte * k);
        }
        storeGroup<kPlanes>(out + fullBytes, planeBytes, colours);
    }
}

void drawRow(uint16_t row) {
    putimage(1, row, ImageRow, COPY_PUT);
}

// The three colour scans of one picture line, in the order received.
struct ColourLines {
    const uint8_t* first;
    const uint8_t* second;
    const uint8_t* third;
};

ColourLines colourLinesOf(uint16_t row) {
    const uint16_t line = yMap[row];
    return {LineBuffer(line), LineBuffer(static_cast<uint16_t>(line + 1)),
            LineBuffer(static_cast<uint16_t>(line + 2))};
}

// The brightness of a colour pixel: the mean of its three scans, fraction dropped.
inline unsigned meanAt(const ColourLines& lines, unsigned x) {
    return (unsigned{lines.first[x]} + lines.second[x] + lines.third[x]) / 3u;
}

}  // namespace

void RenderBwDither() {
    const uint16_t row = displayRow;
    const uint8_t* line = LineBuffer(yMap[row]);
    const RowThresholds th = thresholdsOf(row);
    packColumns<1>(planeRow(0), [&](unsigned i, unsigned phase) {
        return unsigned{line[xMap[i]] > th.t[phase]};
    });
    drawRow(row);
}

void RenderColourDither() {
    const uint16_t row = displayRow;
    const ColourLines lines = colourLinesOf(row);
    const RowThresholds th = thresholdsOf(row);
    packColumns<1>(planeRow(0), [&](unsigned i, unsigned phase) {
        return unsigned{meanAt(lines, xMap[i]) > th.t[phase]};
    });
    drawRow(row);
}

// Lit pixels get colour 15 and dark ones 8: plane row 0 (bit 3) is always set and plane rows 2
// and 3 repeat the dither bits of plane row 1.
void RenderBwDitherEga() {
    const uint16_t row = displayRow;
    const uint8_t* line = LineBuffer(yMap[row]);
    const RowThresholds th = thresholdsOf(row);
    packColumns<1>(planeRow(1), [&](unsigned i, unsigned phase) {
        return unsigned{line[xMap[i]] > th.t[phase]};
    });
    const unsigned planeBytes = bytesPerPlaneRow;
    uint8_t* const bit3 = planeRow(0);
    const uint8_t* const dither = planeRow(1);
    uint8_t* const bit1 = planeRow(2);
    uint8_t* const bit0 = planeRow(3);
    for (unsigned j = 0; j < planeBytes; ++j) {
        bit3[j] = kAllLit;
        bit1[j] = dither[j];
        bit0[j] = dither[j];
    }
    drawRow(row);
}

// One threshold for all three scans: the first scan drives bit 0, the second bit 1, the third
// bit 2; bit 3 stays 0, so only colour numbers 0 to 7 occur.
void RenderColourPlanes() {
    const uint16_t row = displayRow;
    const ColourLines lines = colourLinesOf(row);
    const RowThresholds th = thresholdsOf(row);
    packColumns<4>(planeRow(0), [&](unsigned i, unsigned phase) {
        const unsigned x = xMap[i];
        const uint8_t t = th.t[phase];
        return unsigned{lines.third[x] > t} << 2 | unsigned{lines.second[x] > t} << 1 |
               unsigned{lines.first[x] > t};
    });
    drawRow(row);
}

// The grey renderers' rows do not depend on the row's place: a row that shows the lines of the
// row before, unchanged, is that row again.
void RenderBwGrey16() {
    const uint16_t row = displayRow;
    const RowLines shown{{LineBuffer(yMap[row])}, 1};
    if (const RowLines* lines = LinesToPack(&RenderBwGrey16, shown)) {
        const uint8_t* line = lines->line[0];
        packColumns<4>(planeRow(0), [&](unsigned i, unsigned) { return unsigned{line[xMap[i]]}; });
        PackedRowKept();
    }
    drawRow(row);
}

void RenderColourGrey16() {
    const uint16_t row = displayRow;
    const ColourLines scans = colourLinesOf(row);
    const RowLines shown{{scans.first, scans.second, scans.third}, 3};
    if (const RowLines* lines = LinesToPack(&RenderColourGrey16, shown)) {
        const ColourLines copies{lines->line[0], lines->line[1], lines->line[2]};
        packColumns<4>(planeRow(0), [&](unsigned i, unsigned) { return meanAt(copies, xMap[i]); });
        PackedRowKept();
    }
    drawRow(row);
}

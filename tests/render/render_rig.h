#pragma once
// A picture set up as mode setup leaves it for the renderers, on a freshly powered-on machine:
// the screen entered, the line store allocated, the maps and sizes set, the picture area cleared
// and the image row's header and blank second scan line taken with getimage. Header-only, so the
// benchmarks share it without the test framework.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "capture/capture_state.h"
#include "capture/line_store.h"
#include "mode/picture_geometry.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "platform/machine.h"
#include "platform/video_adapter.h"
#include "render/image_row.h"
#include "ui/data_segment.h"

namespace testing_support {

struct Picture {
    int driver = VGA;
    int mode = 2;
    uint16_t columns = 479;
    uint16_t rows = 479;
};

// Every column shows sample position column mod 257, every row buffer row (black and white) or
// the first of 3 * row (colour, rows 0 to 256).
inline void setUpPicture(const Picture& picture, bool colour) {
    pc::powerOn({});
    LoadDataSegment();
    registerbgidriver(CGA_driver);
    registerbgidriver(EGAVGA_driver);
    registerbgidriver(Herc_driver);
    registerbgidriver(ATT_driver);
    int driver = picture.driver;
    int mode = picture.mode;
    initgraph(&driver, &mode, "");
    AllocateLineStore();
    ImageRow = hostAddress(getmem(static_cast<uint16_t>(imagesize(0, 0, getmaxx(), 1))));

    lastColumnIndex = static_cast<uint16_t>(picture.columns - 1);
    lastRowIndex = static_cast<uint16_t>(picture.rows - 1);
    bytesPerPlaneRow = static_cast<uint8_t>((picture.columns + 7) / 8);
    for (int i = 0; i < kMapEntries; ++i) {
        xMap[i] = static_cast<uint16_t>(i % kLineBufferSize);
        yMap[i] = static_cast<uint16_t>(colour ? 3 * (i % 257) : i % kLineBufferCount);
    }
    setviewport(0, 0, picture.columns, picture.rows, 0);
    clearviewport();
    setviewport(0, 0, getmaxx(), getmaxy(), 0);
    getimage(0, 0, picture.columns - 1, 1, ImageRow);
}

inline void fillLine(uint16_t buffer, uint8_t value) {
    std::memset(LineBuffer(buffer), value, kLineBufferSize);
}

inline void drawRow(Renderer renderer, uint16_t row) {
    displayRow = row;
    renderer();
}

// The colour number of picture column i on screen row r: renderers draw column i at x = i + 1.
inline uint8_t picturePixelAt(int column, int row) {
    return pc::video().pixel(column + 1, row);
}

}  // namespace testing_support

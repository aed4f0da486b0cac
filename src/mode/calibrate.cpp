#include "mode/calibrate.h"

#include <cmath>
#include <cstring>

#include "capture/line_store.h"
#include "config/configuration.h"
#include "mode/picture_geometry.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "render/image_row.h"
#include "render/renderers.h"

namespace {

constexpr int32_t kHundredthsPerDay = 8640000;
// Eight lines of mode L arrive in 50 hundredths of a second.
constexpr double kEightLinesHundredths = 50.0;
constexpr uint16_t kTestLines = 8;
constexpr int kPlaneRows = 4;

bool FourPlaneScreen() {
    return graphDriver == EGA || graphDriver == VGA || graphDriver == IBM8514;
}

// The test row of screen row y: every column lit, with the per-column work of a renderer. Returns
// how many samples lay above their threshold, so that the reads and comparisons are kept.
uint32_t BuildTestRow(uint16_t y, const uint8_t* line) {
    const uint32_t width = uint32_t{lastColumnIndex} + 1;
    const bool fourPlanes = FourPlaneScreen();
    uint8_t* out = ImageRow + kImageRowData;
    uint8_t bits = 0;
    uint32_t above = 0;
    for (uint32_t i = 0; i < width; ++i) {
        const uint8_t threshold = DitherMatrix[(i & 3) * 4 + (y & 3)];
        const uint8_t sample = line[xMap[i]];
        // The pixel is lit whatever the sample; the comparison is only the work it costs.
        above += sample > threshold ? 1u : 0u;
        bits =
            fourPlanes ? static_cast<uint8_t>(bits * 2 + 1) : static_cast<uint8_t>(bits / 2 + 128);
        if ((i & 7) == 7) {
            *out++ = bits;
        }
    }
    const uint32_t rest = width & 7;
    if (rest != 0) {
        // Bits collected from the left are in place already; those from the right move up.
        *out = fourPlanes ? static_cast<uint8_t>(bits << (8 - rest)) : bits;
    }
    if (fourPlanes) {
        uint8_t* plane0 = ImageRow + kImageRowData;
        for (int k = 1; k < kPlaneRows; ++k) {
            std::memcpy(plane0 + k * bytesPerPlaneRow, plane0, bytesPerPlaneRow);
        }
    }
    return above;
}

}  // namespace

int32_t HundredthsNow() {
    DosTime now;
    gettime(now);
    return int32_t{now.hour} * 360000 + int32_t{now.minute} * 6000 + int32_t{now.second} * 100 +
           now.hundredths;
}

double SpeedFactorFor(int32_t hundredths) {
    if (hundredths < 0) {
        hundredths += kHundredthsPerDay;  // the test ran across midnight
    }
    if (hundredths <= 0) {
        return 1.0;  // the clock did not advance: a fast machine
    }
    return std::min(1.0, std::sqrt(kEightLinesHundredths / hundredths));
}

uint32_t testSamplesAboveThreshold = 0;

void LoadCalibrationData() {
    testSamplesAboveThreshold = 0;
}

uint16_t DrawTestRows() {
    testSamplesAboveThreshold = 0;
    for (uint16_t y = 1;; ++y) {
        const uint16_t line = yMap[y];
        testSamplesAboveThreshold += BuildTestRow(y, LineBuffer(line));
        putimage(1, y, ImageRow, COPY_PUT);
        if (line >= kTestLines || y >= lastRowIndex) {
            return y;
        }
    }
}

void Calibrate() {
    const int32_t start = HundredthsNow();
    DrawTestRows();
    speedFactor = SpeedFactorFor(HundredthsNow() - start);
    cleardevice();
}

#include "render/repeated_rows.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "capture/line_store.h"
#include "render/image_row.h"

namespace {

constexpr unsigned kMaxLines = 3;
constexpr unsigned kPlaneRows = 4;
constexpr unsigned kMaxPlaneBytes = 256;  // bytes per plane row is one byte

// The row last packed, and everything it was packed from.
struct PackedRow {
    Renderer renderer = nullptr;  // none kept
    unsigned columns = 0;
    unsigned planeBytes = 0;
    unsigned samplesRead = 0;  // 1 + the highest sample position in the x-map
    std::array<uint16_t, kMapEntries> positions{};
    std::array<std::array<uint8_t, kLineBufferSize>, kMaxLines> samples{};
    RowLines copies{};
    std::array<uint8_t, kPlaneRows * kMaxPlaneBytes> planes{};
};

PackedRow packed;

bool SameSamples(const RowLines& lines) {
    for (unsigned k = 0; k < lines.count; ++k) {
        if (std::memcmp(packed.samples[k].data(), lines.line[k], packed.samplesRead) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

const RowLines* LinesToPack(Renderer renderer, const RowLines& lines) {
    const unsigned columns = lastColumnIndex + 1u;
    const unsigned planeBytes = bytesPerPlaneRow;
    uint8_t* const scanLine0 = ImageRow + kImageRowData;
    const bool sameMap = packed.renderer == renderer && packed.columns == columns &&
                         packed.planeBytes == planeBytes &&
                         std::memcmp(packed.positions.data(), xMap, columns * sizeof xMap[0]) == 0;
    if (sameMap && SameSamples(lines)) {
        std::memcpy(scanLine0, packed.planes.data(), kPlaneRows * planeBytes);
        return nullptr;
    }
    packed.renderer = nullptr;
    if (columns > kMapEntries || lines.count > kMaxLines) {
        return &lines;
    }
    if (!sameMap) {
        std::copy_n(xMap, columns, packed.positions.begin());
        packed.samplesRead = 1u + *std::max_element(xMap, xMap + columns);
        if (packed.samplesRead > kLineBufferSize) {
            return &lines;
        }
    }
    // The row is packed from these copies, so that what is kept is what was packed even where
    // the capture writes into a line meanwhile.
    for (unsigned k = 0; k < lines.count; ++k) {
        std::memcpy(packed.samples[k].data(), lines.line[k], packed.samplesRead);
        packed.copies.line[k] = packed.samples[k].data();
    }
    packed.copies.count = lines.count;
    packed.renderer = renderer;
    packed.columns = columns;
    packed.planeBytes = planeBytes;
    return &packed.copies;
}

void PackedRowKept() {
    if (packed.renderer != nullptr) {
        std::memcpy(packed.planes.data(), ImageRow + kImageRowData, kPlaneRows * packed.planeBytes);
    }
}

void LoadRepeatedRowsData() {
    packed = PackedRow{};
}

#pragma once
// What a grey renderer packs into scan line 0 of the image row depends on nothing but its lines'
// samples, the x-map and the picture's width, and the screen shows each picture line on several
// rows one after the other: a row whose inputs are those of the row last packed takes its plane
// rows from that one instead of packing them again.
#include <cstdint>

#include "mode/picture_geometry.h"

// The lines a grey renderer packs from, 1 or 3.
struct RowLines {
    const uint8_t* line[3];
    unsigned count;
};

// Before a grey renderer packs: null when renderer packed the same samples through the same
// x-map and width last, and scan line 0 of the image row holds that row again. Otherwise the
// lines to pack from: copies of the given ones taken now, which PackedRowKept then keeps with
// the packed row (or the given lines themselves where the x-map points past a line buffer).
const RowLines* LinesToPack(Renderer renderer, const RowLines& lines);
// After packing from the lines that LinesToPack gave.
void PackedRowKept();
// No row kept.
void LoadRepeatedRowsData();

#include "capture/line_store.h"

#include <cstring>

#include "platform/dos.h"

FarPointer LineTable[kLineBufferCount];

void LoadLineStoreData() {
    for (FarPointer& buffer : LineTable) {
        buffer = FarPointer{};
    }
}

void AllocateLineStore() {
    for (uint16_t i = 0; i < kLineBufferCount; ++i) {
        LineTable[i] = getmem(kLineBufferSize);
        // A buffer must start at offset 0 so that the write pointer's offset is the position.
        // Each one-byte filler, never released, moves the next try on by one heap granule.
        while (LineTable[i].offset != 0) {
            freemem(LineTable[i], kLineBufferSize);
            getmem(1);
            LineTable[i] = getmem(kLineBufferSize);
        }
        std::memset(LineBuffer(i), 0, kLineBufferSize);
    }
}

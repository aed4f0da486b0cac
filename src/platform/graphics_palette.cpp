// Palette registers and, on VGA and IBM 8514, the DAC entries.
#include <algorithm>

#include "platform/graphics_state.h"

namespace {

// Passes palette changes on to the adapter while graphics are being drawn and ignores them
// otherwise. This check reads the current screen without testing it for null, so drawing() has to
// be asked first.
bool hasDac() {
    return pc::graphicsLibrary().screen->output == pc::ColourOutput::Dac;
}

}  // namespace

void setallpalette(const palettetype* palette) {
    if (!pc::drawing() || palette == nullptr) {
        return;
    }
    const int size = std::min<int>(palette->size, pc::kPaletteRegisters);
    for (int entry = 0; entry < size; ++entry) {
        const int8_t value = palette->colors[entry];
        // A negative entry means no change: its register keeps its colour.
        if (value >= 0) {
            pc::video().setPaletteRegister(entry, static_cast<uint8_t>(value));
        }
    }
}

void setpalette(int entry, int colour) {
    if (!pc::drawing()) {
        return;
    }
    if (entry < 0 || entry >= pc::kPaletteRegisters) {
        pc::graphicsLibrary().result = grError;
        return;
    }
    // Only the low six bits count, so 63 stays 63 and 64 becomes 0.
    pc::video().setPaletteRegister(entry, static_cast<uint8_t>(colour & pc::kSixBits));
}

void setrgbpalette(int entry, int red, int green, int blue) {
    if (!pc::drawing() || !hasDac()) {
        return;
    }
    pc::video().setDacEntry(entry, static_cast<uint8_t>(red & pc::kSixBits),
                            static_cast<uint8_t>(green & pc::kSixBits),
                            static_cast<uint8_t>(blue & pc::kSixBits));
}

// Video BIOS, interrupt 10h: only the palette register service is wired.
#include "platform/video_bios.h"

#include "platform/video_adapter.h"

namespace {

constexpr uint8_t kVideoBiosInterrupt = 0x10;
constexpr uint16_t kSetPaletteRegister = 0x1000;  // BL register, BH value

uint8_t low(uint16_t word) {
    return static_cast<uint8_t>(word & 0xFF);
}
uint8_t high(uint16_t word) {
    return static_cast<uint8_t>(word >> 8);
}

}  // namespace

void intr(uint8_t number, Registers& registers) {
    if (number == kVideoBiosInterrupt && registers.ax == kSetPaletteRegister) {
        pc::video().setPaletteRegister(low(registers.bx), high(registers.bx));
    }
}

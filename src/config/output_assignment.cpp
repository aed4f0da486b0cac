#include "config/output_assignment.h"

#include "platform/video_bios.h"

namespace {

constexpr uint8_t kVideoBiosInterrupt = 0x10;
constexpr uint16_t kSetPaletteRegisterFunction = 0x1000;  // BL register, BH value

constexpr int kPaletteRegisters = 16;
constexpr unsigned kWeights = 4;  // positions 1 to 4 of the assignment: weights 8, 4, 2, 1

}  // namespace

uint8_t OutputLetterBit(char letter) {
    switch (letter) {
        case 'B':
            return 1;
        case 'G':
            return 2;
        case 'R':
            return 4;
        case 'b':
            return 8;
        case 'g':
            return 16;
        case 'r':
            return 32;
        default:
            return 0;
    }
}

void SetPaletteRegister(uint8_t reg, uint8_t value) {
    Registers registers;
    registers.ax = kSetPaletteRegisterFunction;
    registers.bx = static_cast<uint16_t>(value << 8 | reg);
    intr(kVideoBiosInterrupt, registers);
}

// Colour n lights the lines of the weights that make up n. The bits are added, not ORed, so a
// line named for two weights carries into the next bit (R twice gives b).
void ProgramMonoPalette(std::string assignment) {
    // A short assignment (from a file the dialog did not write) leaves its missing weights on no
    // line.
    uint8_t lineOfWeight[kWeights] = {};
    for (unsigned position = 0; position < kWeights && position < assignment.size(); ++position) {
        lineOfWeight[position] = OutputLetterBit(assignment[position]);
    }
    SetPaletteRegister(0, 0);
    for (int n = 1; n < kPaletteRegisters; ++n) {
        unsigned value = 0;
        for (unsigned position = 0; position < kWeights; ++position) {
            if ((n >> (kWeights - 1 - position) & 1) != 0) {
                value += lineOfWeight[position];
            }
        }
        SetPaletteRegister(static_cast<uint8_t>(n), static_cast<uint8_t>(value));
    }
}

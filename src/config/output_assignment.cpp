#include "config/output_assignment.h"

uint8_t OutputLetterBit(char) {
    return 0;
}
void SetPaletteRegister(uint8_t, uint8_t) {}
void ProgramMonoPalette(std::string) {}
void EditOutputAssignment() {}

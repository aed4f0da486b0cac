#pragma once
// The output assignment of a monochrome monitor on an EGA card: which of the card's six colour
// outputs carries each brightness weight.
#include <cstdint>
#include <string>

uint8_t OutputLetterBit(char letter);
// Sets one palette register through the video BIOS.
void SetPaletteRegister(uint8_t reg, uint8_t value);
// Programs the 16 palette registers so that colour n shows grey level n.
void ProgramMonoPalette(std::string assignment);
// The text-mode editor for outputAssignment, starting from "GRgr".
void EditOutputAssignment();

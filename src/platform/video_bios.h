#pragma once
// Video BIOS services (interrupt 10h) of the virtual adapter.
#include <cstdint>

struct Registers {
    uint16_t ax = 0;
    uint16_t bx = 0;
    uint16_t cx = 0;
    uint16_t dx = 0;
};

// Software interrupt; only 10h is served (AX = 1000h: set palette register BL to BH).
void intr(uint8_t number, Registers& registers);

#pragma once
// What the host may know of the receiver to keep its pictures: a read-only view of where the
// drawing stands.
#include <cstdint>

struct ReceiverView {
    uint16_t displayRow;  // the next row to draw; above the last row while parked
    uint16_t columns;     // picture columns, drawn at x = 1 to columns
    uint16_t rows;        // picture rows, from y = 0
    uint8_t sstvMode;     // 0 to 5
};

ReceiverView CurrentReceiverView();

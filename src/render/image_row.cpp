/*
 * Defines the image row pointer; loading sets it to null and frees nothing.
 */
#include "render/image_row.h"

uint8_t* ImageRow;

void LoadImageRowData() {
    ImageRow = nullptr;
}

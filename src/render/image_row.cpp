#include "render/image_row.h"

uint8_t* ImageRow = nullptr;

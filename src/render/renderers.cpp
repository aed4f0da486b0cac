#include "render/renderers.h"

const uint8_t DitherMatrix[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 14, 7, 13, 5};

void RenderBwDither() {}
void RenderColourDither() {}
void RenderBwDitherEga() {}
void RenderColourPlanes() {}
void RenderBwGrey16() {}
void RenderColourGrey16() {}

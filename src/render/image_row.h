#pragma once
// The image row: one image in the graphics library's format holding two scan lines of the
// picture's width; the renderers fill scan line 0, scan line 1 stays colour 0.
#include <cstdint>

// Start-up allocates it on the heap for two rows of full screen width.
extern uint8_t* ImageRow;
// Not allocated yet.
void LoadImageRowData();

// Scan line 0 begins behind the two header words.
constexpr int kImageRowData = 4;

#pragma once
// Reading an 8-bit paletted PNG back, as the snapshots and saved pictures are written.
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/video_adapter.h"

namespace testing_support {

struct PngImage {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    std::vector<pc::Rgb> palette;
    std::vector<uint8_t> pixels;

    uint8_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
    }
};

// Reads the file; a test failure (and an empty image) when it cannot.
PngImage ReadPng(const std::filesystem::path& file);

// Mean absolute difference in colour numbers of two decoded pictures (479 x 479); a test failure
// and a large figure when their sizes differ.
double MeanDifference(const PngImage& a, const PngImage& b);

}  // namespace testing_support

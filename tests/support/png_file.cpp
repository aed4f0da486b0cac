/*
 * Decodes a PNG through libpng into a palette and one byte per pixel, and compares two such
 * pictures. ReadPng owns the file and the libpng structures, while ReadRows does the reading, so
 * that an error inside libpng comes back as false and the cleanup still runs.
 */
#include "support/png_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace testing_support {
namespace {

bool ReadRows(png_structp png, png_infop info, std::FILE* in, PngImage& out) {
    // libpng reports an error by jumping back here, where setjmp then returns nonzero.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_init_io(png, in);
    png_read_info(png, info);
    png_get_IHDR(png, info, &out.width, &out.height, &out.bitDepth, &out.colourType, nullptr,
                 nullptr, nullptr);
    png_colorp colours = nullptr;
    int count = 0;
    // Without a palette chunk count stays 0 and the palette stays empty.
    png_get_PLTE(png, info, &colours, &count);
    for (int i = 0; i < count; ++i) {
        out.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
    }
    // Rows are width bytes apart, which requires 8 bits and one channel per pixel.
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    for (png_uint_32 y = 0; y < out.height; ++y) {
        png_read_row(png, out.pixels.data() + static_cast<std::size_t>(y) * out.width, nullptr);
    }
    return true;
}

}  // namespace

PngImage ReadPng(const std::filesystem::path& file) {
    PngImage out;
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr) {
        ADD_FAILURE() << "cannot open " << file;
        return out;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    EXPECT_TRUE(ReadRows(png, info, in, out)) << file;
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(in);
    return out;
}

double MeanDifference(const PngImage& a, const PngImage& b) {
    if (a.width != 479 || a.height != 479 || b.width != a.width || b.height != a.height) {
        ADD_FAILURE() << "picture sizes";
        return 99;
    }
    double sum = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        // The bytes are promoted to int before subtraction, so 3 - 10 is -7 and counts as 7.
        sum += std::abs(a.pixels[i] - b.pixels[i]);
    }
    return sum / static_cast<double>(a.pixels.size());
}

}  // namespace testing_support

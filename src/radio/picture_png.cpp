/*
 * Decodes a PNG from a file or from memory into an RgbPicture through libpng's simplified API.
 * Both readers prepare a png_image, begin the read, which parses the header, and leave the checks,
 * the pixels and the error messages to FinishReading.
 */
#include "radio/picture_png.h"

#include <png.h>

#include <cstring>

#include "radio/input_error.h"

namespace radio {
namespace {

// Guards the allocation against a header that claims an absurd size.
constexpr png_uint_32 kMaxPixels = 64u * 1024u * 1024u;

// Takes the image whose header has been read (or whose reading began with an error) to pixels.
RgbPicture FinishReading(png_image& image, bool begun, const std::string& name) {
    if (!begun) {
        const std::string reason = image.message;
        png_image_free(&image);
        throw InputError(name + ": not a readable PNG picture (" + reason + ")");
    }
    // The zero tests come first to keep the division valid. Dividing avoids overflow: 65536 by
    // 65536 would wrap to 0 in 32 bits, but here 65536 exceeds 1024 and is refused.
    if (image.width == 0 || image.height == 0 || image.width > kMaxPixels / image.height) {
        png_image_free(&image);
        throw InputError(name + ": picture too large");
    }
    image.format = PNG_FORMAT_RGB;
    RgbPicture picture(static_cast<int>(image.width), static_cast<int>(image.height));
    // The row stride 0 means rows without padding. Without a background colour, libpng composes
    // transparent pixels onto what the buffer already holds.
    if (png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) == 0) {
        const std::string reason = image.message;
        png_image_free(&image);
        throw InputError(name + ": damaged PNG picture (" + reason + ")");
    }
    // A finished read has already released libpng's state, so nothing is freed here.
    return picture;
}

// libpng requires the structure zeroed and its version set before a read begins.
png_image NewImage() {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    return image;
}

}  // namespace

RgbPicture ReadPicturePng(const std::string& path) {
    png_image image = NewImage();
    return FinishReading(image, png_image_begin_read_from_file(&image, path.c_str()) != 0, path);
}

RgbPicture ReadPicturePngBytes(const std::string& bytes, const std::string& name) {
    png_image image = NewImage();
    return FinishReading(
        image, png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) != 0, name);
}

}  // namespace radio

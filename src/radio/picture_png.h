#pragma once
// Pictures from PNG files, any colour type.
#include <string>

#include "radio/test_picture.h"

namespace radio {

// Reads the PNG as 8-bit RGB, transparency composed onto black; throws InputError with a one-line
// reason when the file cannot be read or is no PNG.
RgbPicture ReadPicturePng(const std::string& path);
// The same for a PNG held in memory; name is what messages call it.
RgbPicture ReadPicturePngBytes(const std::string& bytes, const std::string& name);

}  // namespace radio

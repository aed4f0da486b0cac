#pragma once
// Pictures from PNG files, any colour type.
#include <string>

#include "radio/test_picture.h"

namespace radio {

// Reads the PNG as 8-bit RGB, transparency composed onto black; throws InputError with a one-line
// reason when the file cannot be read or is no PNG.
RgbPicture ReadPicturePng(const std::string& path);

}  // namespace radio

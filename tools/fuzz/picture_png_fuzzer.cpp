// libFuzzer target for encode's PNG reader: any bytes are a picture of the size they claim or one
// line of refusal. Built only with -DSSTV_FUZZ=ON (see cmake/fuzz.cmake).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "radio/input_error.h"
#include "radio/picture_png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    try {
        const radio::RgbPicture picture = radio::ReadPicturePngBytes(
            std::string(reinterpret_cast<const char*>(data), size), "fuzz");
        if (picture.rgb.size() != static_cast<std::size_t>(picture.width) *
                                      static_cast<std::size_t>(picture.height) * 3) {
            std::abort();
        }
    } catch (const radio::InputError& error) {
        if (std::string(error.what()).find('\n') != std::string::npos) {
            std::abort();
        }
    }
    return 0;
}

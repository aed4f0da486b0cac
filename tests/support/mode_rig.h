#pragma once
// A machine in one graphics mode with the line store, the image row and the saved timer vector
// in place, as start-up leaves them before the first mode setup.
#include <cstdint>
#include <filesystem>

namespace testing_support {

class ModeRig {
public:
    ModeRig(int16_t driver, int16_t mode, uint8_t mono = 0, const char* assignment = "");
    ~ModeRig();

private:
    std::filesystem::path directory_;
};

}  // namespace testing_support

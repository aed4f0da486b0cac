#pragma once
// Helpers of the screen tests: a powered-on machine whose current directory holds the IBM 8514
// driver file, the eight screens of the graphics-mode table, and images packed by hand.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/bgi_driver_file.h"
#include "platform/graphics.h"
#include "platform/machine.h"
#include "support/test_directory.h"

namespace testing_support {

struct Screen {
    int driver;
    int mode;
    int maxX;
    int maxY;
    int xAspect;
    int planes;
};

inline const std::vector<Screen>& screens() {
    static const std::vector<Screen> table = {
        {CGA, 4, 639, 199, 4167, 1},      {MCGA, 5, 639, 479, 10000, 1},
        {EGA, 0, 639, 199, 4500, 4},      {EGA, 1, 639, 349, 7750, 4},
        {HERCMONO, 0, 719, 347, 7500, 1}, {ATT400, 5, 639, 399, 8750, 1},
        {VGA, 2, 639, 479, 10000, 4},     {IBM8514, 1, 1023, 767, 10000, 4},
    };
    return table;
}

inline std::string screenName(const testing::TestParamInfo<Screen>& info) {
    return "driver" + std::to_string(info.param.driver) + "mode" + std::to_string(info.param.mode);
}

// A fresh machine per test, its current directory a private folder with the driver file.
class PoweredOn : public testing::Test {
protected:
    void SetUp() override {
        directory_ = testing_support::TestScratchPath("sstv-screen");
        std::filesystem::remove_all(directory_);
        std::filesystem::create_directories(directory_);
        writeDriverFile(pc::driverFileContent("IBM8514"));
        pc::MachineSetup setup;
        setup.currentDirectory = directory_;
        pc::powerOn(setup);
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    void writeDriverFile(const std::string& content) {
        std::ofstream(directory_ / kIbm8514DriverFile, std::ios::binary) << content;
    }

    // Registers every built-in driver, as start-up does for the configured one, and enters the
    // screen; returns graphresult.
    int enter(int driver, int mode) {
        registerbgidriver(CGA_driver);
        registerbgidriver(EGAVGA_driver);
        registerbgidriver(Herc_driver);
        registerbgidriver(ATT_driver);
        initgraph(&driver, &mode, "");
        return graphresult();
    }

    std::filesystem::path directory_;
};

// An image in the library's format from a colour number per pixel, packed independently of the
// library: header words, then per row the plane blocks 3, 2, 1, 0 (or the single lit plane).
inline std::vector<uint8_t> packImage(int width, int height, int planes,
                                      const std::function<int(int, int)>& colour) {
    const int block = (width + 7) / 8;
    std::vector<uint8_t> image = {
        static_cast<uint8_t>((width - 1) & 0xFF), static_cast<uint8_t>((width - 1) >> 8),
        static_cast<uint8_t>((height - 1) & 0xFF), static_cast<uint8_t>((height - 1) >> 8)};
    for (int y = 0; y < height; ++y) {
        for (int plane = planes - 1; plane >= 0; --plane) {
            for (int j = 0; j < block; ++j) {
                int byte = 0;
                for (int k = 0; k < 8 && 8 * j + k < width; ++k) {
                    const int c = colour(8 * j + k, y);
                    const bool set = planes == 1 ? c != 0 : ((c >> plane) & 1) != 0;
                    byte |= set ? 0x80 >> k : 0;
                }
                image.push_back(static_cast<uint8_t>(byte));
            }
        }
    }
    return image;
}

}  // namespace testing_support

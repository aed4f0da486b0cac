#pragma once
// A window as the X server shows it, for tests that look at more than the program's own
// screenshots.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB, row after row
    uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y * width + x)]; }
};

// The window (its id as xdotool gives it) on the display; nothing when it cannot be read.
std::optional<WindowPixels> CaptureWindow(const std::string& display, const std::string& window);

}  // namespace testing_support

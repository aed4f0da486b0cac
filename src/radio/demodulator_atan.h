#pragma once
// A four-quadrant arctangent to within 0.0016 rad (a fraction of a hertz for the discriminator),
// at a fraction of std::atan2's cost.
#include <algorithm>
#include <cmath>
#include <numbers>

namespace radio {

inline float FastAtan2(float y, float x) {
    const float ax = std::abs(x);
    const float ay = std::abs(y);
    const float mx = std::max(ax, ay);
    if (mx == 0.0f) {
        return 0.0f;
    }
    const float a = std::min(ax, ay) / mx;
    float r = std::numbers::pi_v<float> / 4 * a - a * (a - 1) * (0.2447f + 0.0663f * a);
    if (ay > ax) {
        r = std::numbers::pi_v<float> / 2 - r;
    }
    if (x < 0) {
        r = std::numbers::pi_v<float> - r;
    }
    return y < 0 ? -r : r;
}

}  // namespace radio

#pragma once
// A four-quadrant arctangent to within 0.0016 rad (a fraction of a hertz for the discriminator),
// at a fraction of std::atan2's cost; one for a value, one for four at once, one for many.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "radio/demodulator_simd.h"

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

// The same as FastAtan2 on each of four, to the bit, without a branch.
inline Float4 FastAtan2(Float4 y, Float4 x) {
    const Float4 zero{};
    const Float4 one = zero + 1.0f;
    const Float4 ax = Abs4(x);
    const Float4 ay = Abs4(y);
    const Mask4 steep = ay > ax;
    const Float4 mx = Select4(steep, ay, ax);
    const Float4 mn = Select4(steep, ax, ay);
    const Mask4 origin = mx == zero;
    const Float4 a = mn / Select4(origin, one, mx);
    Float4 r = std::numbers::pi_v<float> / 4 * a - a * (a - 1.0f) * (0.2447f + 0.0663f * a);
    r = Select4(steep, std::numbers::pi_v<float> / 2 - r, r);
    r = Select4(x < zero, std::numbers::pi_v<float> - r, r);
    r = Select4(y < zero, -r, r);
    return Select4(origin, zero, r);
}

// FastAtan2 of count pairs (a multiple of four) into turn, to the bit the same.
void FastAtan2Many(const float* y, const float* x, float* turn, size_t count);

}  // namespace radio

#pragma once
// A duration of the demodulator's windows and holds in whole samples of the channel rate.
#include <algorithm>
#include <cmath>

namespace radio {

// Never less than one sample, so that a window stays a window at the lowest rates.
inline int SamplesOf(double seconds, double rate) {
    return std::max(1, static_cast<int>(std::lround(seconds * rate)));
}

}  // namespace radio

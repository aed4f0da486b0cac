#pragma once
// Durations of the demodulator's windows and holds in whole samples of the channel rate, and
// positions rounded to whole samples.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace radio {

// Never less than one sample, so that a window stays a window at the lowest rates.
inline int SamplesOf(double seconds, double rate) {
    return std::max(1, static_cast<int>(std::lround(seconds * rate)));
}

// std::lround to the bit, without the library call that it compiles to (it may set errno): the
// start tone finder's line sync fit rounds hundreds of positions for every candidate.
inline int64_t RoundHalfAway(double x) {
    const auto whole = static_cast<int64_t>(x);
    const double part = x - static_cast<double>(whole);  // exact
    return whole + (part >= 0.5 ? 1 : 0) - (part <= -0.5 ? 1 : 0);
}

}  // namespace radio

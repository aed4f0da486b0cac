#pragma once
// Whether windows of the lagged products lie in a range of frequencies, from their sums alone: the
// sum turned by a phase lies within a sector either side of 0. No arctangent needed.
#include <complex>
#include <cstddef>
#include <cstdint>

namespace radio {

// Bit k: whether the window from the running sums from[2 k] to to[2 k] (every other window,
// count at most 64), its sum turned by turn (unit length), lies within slope (the tangent of the
// sector's half angle) either side of 0.
uint64_t EveryOtherInSector(const std::complex<double>* to, const std::complex<double>* from,
                            size_t count, std::complex<double> turn, double slope);

}  // namespace radio

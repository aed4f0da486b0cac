#pragma once
// Linear-phase low-pass filters for the demodulator, designed once at start-up.
#include <vector>

namespace radio {

// A windowed-sinc low-pass (Hamming window) at `rate`: flat to passHz, at least 49 dB down from
// stopHz. Odd length, taps summing to 1 (unity gain at 0 Hz), symmetric about the middle tap.
std::vector<float> LowPass(double rate, double passHz, double stopHz);

}  // namespace radio

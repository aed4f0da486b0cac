#pragma once
// The sample rates that the encoder writes and the demodulator takes: the one range that every
// option and every input checks.
#include <string>

namespace radio {

inline constexpr int kMinSampleRate = 8000;
inline constexpr int kMaxSampleRate = 192000;

constexpr bool SampleRateSupported(long long rate) {
    return rate >= kMinSampleRate && rate <= kMaxSampleRate;
}

// "8000 to 192000 Hz", for messages.
inline std::string SampleRateRange() {
    std::string range = std::to_string(kMinSampleRate);
    return range.append(" to ").append(std::to_string(kMaxSampleRate)).append(" Hz");
}

}  // namespace radio

#pragma once
// The SSTV encoder: a transmission as audio, one tone whose frequency follows the segments,
// phase-continuous, every segment edge at its exact time.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "radio/transmission.h"

namespace radio {

inline constexpr int kDefaultAudioRate = 11025;
// About -3 dB of full scale, so that a little added noise does not clip.
inline constexpr float kEncoderAmplitude = 0.7f;

class Modulator {
public:
    // sampleRate may be fractional, to stand for a sound card whose clock is off.
    Modulator(const Transmission& transmission, double sampleRate,
              float amplitude = kEncoderAmplitude);

    // The samples that begin before the transmission ends.
    uint64_t totalSamples() const { return total_; }
    // Writes the next samples, at most count; returns how many, 0 once the transmission has ended.
    size_t generate(float* out, size_t count);
    // Back to the first sample.
    void rewind();

private:
    const Transmission& transmission_;
    double unitsPerSample_;
    float amplitude_;
    uint64_t total_;
    uint64_t next_ = 0;
    double phase_ = 0;  // in cycles, within [0, 1)
    Segment segment_;
};

// The whole transmission at once.
std::vector<float> Modulate(const Transmission& transmission, double sampleRate,
                            float amplitude = kEncoderAmplitude);

}  // namespace radio

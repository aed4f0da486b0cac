/*
 * Makes the audio one sample at a time from a running phase: each sample is the sine of the phase,
 * which then moves on by the frequency of the segments crossed in that sample's interval. The
 * Modulator keeps its position, phase and current segment between calls, so blocks of any size
 * join without a jump. It holds the transmission by reference, so the transmission must outlive
 * it.
 */
#include "radio/encoder.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace radio {
namespace {

double UnitsPerSample(double sampleRate) {
    // Written as a negation so that NaN is refused too.
    if (!(sampleRate > 0)) {
        throw std::invalid_argument("sample rate must be positive");
    }
    return static_cast<double>(kSendUnitsPerSecond) / sampleRate;
}

}  // namespace

// The count is rounded up to include a last sample whose interval runs past the end: 10 units at 4
// per sample give 3 samples, beginning at 0, 4 and 8. unitsPerSample_ must stay declared before
// total_, which reads it.
Modulator::Modulator(const Transmission& transmission, double sampleRate, float amplitude)
    : transmission_(transmission),
      unitsPerSample_(UnitsPerSample(sampleRate)),
      amplitude_(amplitude),
      total_(static_cast<uint64_t>(
          std::ceil(static_cast<double>(transmission.duration()) / unitsPerSample_))) {
    rewind();
}

void Modulator::rewind() {
    next_ = 0;
    phase_ = 0;
    segment_ = transmission_.segmentAt(0);
}

size_t Modulator::generate(float* out, size_t count) {
    const auto duration = static_cast<double>(transmission_.duration());
    size_t written = 0;
    for (; written < count && next_ < total_; ++written, ++next_) {
        out[written] = amplitude_ * static_cast<float>(std::sin(2.0 * std::numbers::pi * phase_));
        // The phase advances by the integral of the frequency over this sample's interval, so
        // an edge inside the interval is placed exactly; times come from the sample index, so
        // nothing accumulates.
        double from = static_cast<double>(next_) * unitsPerSample_;
        const double to = std::min(duration, static_cast<double>(next_ + 1) * unitsPerSample_);
        double cycles = 0;
        while (from < to) {
            // Without the second condition, rounding at the very end could ask for a segment
            // beyond the last one.
            while (static_cast<double>(segment_.end) <= from &&
                   segment_.end < transmission_.duration()) {
                segment_ = transmission_.segmentAt(segment_.end);
            }
            const double upTo = std::min(to, static_cast<double>(segment_.end));
            // In hertz times send units until the division below. An interval from 0 to 4 with an
            // edge at 3 adds three parts of the first frequency and one of the second.
            cycles += segment_.frequency() * (upTo - from);
            from = upTo;
        }
        phase_ += cycles / static_cast<double>(kSendUnitsPerSecond);
        phase_ -= std::floor(phase_);
    }
    return written;
}

std::vector<float> Modulate(const Transmission& transmission, double sampleRate, float amplitude) {
    Modulator modulator(transmission, sampleRate, amplitude);
    std::vector<float> samples(modulator.totalSamples());
    modulator.generate(samples.data(), samples.size());
    return samples;
}

}  // namespace radio

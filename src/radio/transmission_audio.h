#pragma once
// A transmission as the encoder sends it, for the demo: once, or again and again on a grid of
// seconds with silence between, like IdealSource but as audio for the demodulator.
#include <optional>

#include "radio/audio_input.h"
#include "radio/encoder.h"
#include "radio/transmission.h"

namespace radio {

class TransmissionAudio : public AudioInput {
public:
    TransmissionAudio(Transmission transmission, int sampleRate, double leadInSeconds,
                      std::optional<double> repeatEverySeconds);
    TransmissionAudio(const TransmissionAudio&) = delete;
    TransmissionAudio& operator=(const TransmissionAudio&) = delete;

    int sampleRate() const override { return rate_; }
    std::optional<uint64_t> length() const override;
    size_t read(float* out, size_t count) override;

private:
    Transmission transmission_;
    int rate_;
    Modulator modulator_;
    uint64_t leadIn_;        // samples of silence before the start tone
    uint64_t period_;        // samples from one lead-in to the next; 0 for once
    uint64_t position_ = 0;  // within the period
};

}  // namespace radio

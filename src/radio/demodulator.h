#pragma once
// The software demodulator: audio in, the three outputs sync, start and level out, one set per
// input sample, all three with the same delay.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "radio/signal_source.h"

namespace radio {

// The three outputs in one byte: level in bits 0 to 3, sync bit 4, start bit 5.
constexpr uint8_t PackOutputs(DemodulatorOutputs o) {
    return static_cast<uint8_t>((o.level & 0x0F) | (o.sync ? 0x10 : 0) | (o.start ? 0x20 : 0));
}
constexpr DemodulatorOutputs UnpackOutputs(uint8_t packed) {
    return {static_cast<uint8_t>((packed >> 4) & 1), static_cast<uint8_t>((packed >> 5) & 1),
            static_cast<uint8_t>(packed & 0x0F)};
}

class Demodulator {
public:
    // Any rate from 8 kHz up; everything is allocated here, nothing per sample.
    explicit Demodulator(double sampleRate);
    ~Demodulator();
    Demodulator(const Demodulator&) = delete;
    Demodulator& operator=(const Demodulator&) = delete;

    // Demodulates count samples (full scale ±1) into count packed outputs.
    void process(const float* in, size_t count, uint8_t* out);
    // Samples by which the outputs lag the tone they describe.
    size_t delaySamples() const;
    // The tuning offset measured from the last start tone and the line syncs since, in Hz.
    double tuningOffsetHz() const;
    // The signal-to-noise ratio in a 3 kHz band measured the same way, in dB.
    double snrDb() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace radio

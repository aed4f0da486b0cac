#pragma once
// Measures a block of audio and the demodulator's outputs for it: the input level, and whether
// line syncs come at an even pace (line sync locked).
#include <cstddef>
#include <cstdint>

namespace radio {

class SignalMeter {
public:
    // Lock holds while the syncs come within a line's length of each other, from 40 ms to 2 s.
    explicit SignalMeter(double sampleRate);

    // count samples of audio (full scale ±1) and their packed demodulator outputs.
    void measure(const float* audio, const uint8_t* outputs, size_t count);
    double levelDbfs() const { return levelDbfs_; }
    bool syncLocked() const;

private:
    void syncEdge(uint64_t at);

    uint64_t shortestLine_;
    uint64_t longestLine_;
    uint64_t sample_ = 0;
    bool syncWas_ = false;
    uint64_t lastEdge_ = 0;
    uint64_t lastInterval_ = 0;
    int evenIntervals_ = 0;
    double levelDbfs_;
};

}  // namespace radio

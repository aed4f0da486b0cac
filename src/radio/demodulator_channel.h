#pragma once
// The channel filter: mixes the band around one frequency down to 0 Hz, low-passes it and keeps
// every decimation-th sample.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace radio {

struct Complex {
    float re = 0;
    float im = 0;
};

class ChannelFilter {
public:
    // centreHz goes to 0 Hz; the low-pass is flat to passHz either side of it and stops at stopHz.
    ChannelFilter(double rate, int decimation, double centreHz, double passHz, double stopHz);

    // Input samples by which the output lags the input.
    double delay() const { return delay_; }
    // The bandwidth that white noise passes with, as a fraction of the input rate.
    double noiseBandwidth() const { return noiseEnergy_; }

    // Takes one sample; true when an output is due, then in out.
    bool push(float sample, Complex& out) {
        const size_t n = tapsRe_.size();
        // Each sample is stored twice, so the last n samples always lie in one run.
        history_[at_] = history_[at_ + n] = sample;
        at_ = at_ + 1 == n ? 0 : at_ + 1;
        if (++phase_ < decimation_) {
            return false;
        }
        phase_ = 0;
        out = filterAndMix();
        return true;
    }

private:
    Complex filterAndMix();

    std::vector<float> tapsRe_;
    std::vector<float> tapsIm_;
    std::vector<float> history_;
    double delay_ = 0;
    double noiseEnergy_ = 0;
    size_t at_ = 0;
    int phase_ = 0;
    int decimation_;
    double loRe_ = 1;
    double loIm_ = 0;
    double stepRe_ = 1;
    double stepIm_ = 0;
    uint32_t sinceRenormalise_ = 0;
};

}  // namespace radio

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

    // Takes count input samples and writes the outputs due among them to
    // out, each with the index of the input sample it is due at (the decimation-th since the
    // last) in at; returns how many. Both need room for count / decimation + 1.
    size_t process(const float* in, size_t count, Complex* out, size_t* at);

private:
    // The mixer's phase at an output, and its step from one output to the next. The rounding of
    // the steps would slowly change its magnitude: it is made whole again every run of steps.
    struct Mixer {
        static constexpr uint32_t kRun = 1024;
        double re = 1;
        double im = 0;
        double stepRe = 1;
        double stepIm = 0;
        uint32_t turns = 0;  // since it was last made whole
        void turn();
        void renormalise();
    };

    std::vector<float> tapsRe_;
    std::vector<float> tapsIm_;
    // The last taps - 1 input samples, then room for the next call's.
    std::vector<float> history_;
    std::vector<double> sumsRe_, sumsIm_;    // of a call's windows, before they are mixed
    std::vector<double> phaseRe_, phaseIm_;  // the mixer's, at each of them
    double delay_ = 0;
    double noiseEnergy_ = 0;
    size_t untilOutput_;  // input samples to take until the next output, the last included
    size_t decimation_;
    Mixer mixer_;  // at the next output
};

}  // namespace radio

#pragma once
// What a demodulated source tells the user while it is received: figures to tune by and the audio
// itself for a spectrum, both at the point of the input that the receiver reads now.
#include <cstddef>

namespace radio {

struct SignalFigures {
    double levelDbfs = 0;     // the input's RMS against a full-scale square wave
    double snrDb = 0;         // in a 3 kHz band, as the demodulator measures it
    double offsetHz = 0;      // the tuning offset that the demodulator corrects
    bool syncLocked = false;  // line syncs keep coming at an even pace
};

class SignalMonitor {
public:
    virtual ~SignalMonitor() = default;
    virtual SignalFigures figures() const = 0;
    // The count samples up to the one the receiver reads now; fewer (the number returned) where
    // the input has not got so far.
    virtual size_t recentAudio(float* out, size_t count) const = 0;
    virtual int sampleRate() const = 0;
};

}  // namespace radio

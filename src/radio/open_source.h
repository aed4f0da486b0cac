#pragma once
// What --input names: a signal source for the virtual demodulator on the serial port, or, for
// serial:, a real port whose modem lines stand in for it.
#include <functional>
#include <memory>
#include <string>

#include "radio/encoder.h"
#include "radio/serial_modem_lines.h"
#include "radio/signal_source.h"

namespace radio {

struct SourceOptions {
    bool realTime = false;            // --time real
    int pcmRate = kDefaultAudioRate;  // --rate, for pcm:
    double jitterSeconds = 0.1;       // how far a live input is read behind its newest sample
    // demo: the test picture as an ideal demodulator delivers it, instead of sent through the
    // encoder and received by the software demodulator.
    bool idealDemo = false;
    // Whether the audio is shown (a spectrum, a waterfall): without, it is not kept.
    bool keepAudio = true;
    // Called while virtual time waits for a pipe to bring the next samples; may throw to end the
    // run (a stop signal).
    std::function<void()> whileWaiting = {};
};

// Exactly one of the two is set.
struct OpenedInput {
    std::unique_ptr<SignalSource> source;
    std::unique_ptr<SerialModemLines> serial;
};

// demo, demo:L|M|H|C|K|X, lines:FILE, wav:FILE, pcm:FILE, pcm:-, serial:DEVICE. Throws InputError
// with a one-line reason for an unknown form, a bad file, or a live input in virtual time.
OpenedInput OpenSource(const std::string& spec, const SourceOptions& options);

}  // namespace radio

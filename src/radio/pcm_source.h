#pragma once
// pcm:FILE and pcm:-: raw signed 16-bit little-endian mono samples through the demodulator. A
// file is read as fast as needed. A pipe, a FIFO or a terminal is read at the receiver's pace:
// while the buffer is full nothing more is read, so the writer waits and no sample is lost.
#include <functional>
#include <memory>
#include <string>

#include "radio/audio_input.h"
#include "radio/signal_source.h"

namespace radio {

// path "-" is standard input. Throws InputError with a one-line reason when it cannot be opened,
// is empty, or the rate is out of range.
std::unique_ptr<AudioInput> OpenPcm(const std::string& path, int sampleRate);

struct PcmSourceOptions {
    bool realTime = false;
    double jitterSeconds = 0.1;  // how far behind its newest sample a pipe is heard in real time
    // Called while virtual time waits for a pipe; may throw to end the wait.
    std::function<void()> whileWaiting = {};
    bool keepAudio = true;  // for recentAudio
};

// In real time a pipe is heard a jitter buffer behind its newest sample, and pauses for a buffer
// where it falls behind; in virtual time each of its samples is waited for.
std::unique_ptr<SignalSource> OpenPcmSource(const std::string& path, int sampleRate,
                                            const PcmSourceOptions& options);

}  // namespace radio

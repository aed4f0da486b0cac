#pragma once
// pcm:FILE and pcm:-: raw signed 16-bit little-endian mono samples through the demodulator. A
// file is read as fast as needed; a pipe or standard input is live, read as it comes through a
// jitter buffer.
#include <memory>
#include <string>

#include "radio/audio_input.h"
#include "radio/signal_source.h"

namespace radio {

// path "-" is standard input. Throws InputError with a one-line reason when it cannot be opened,
// is empty, or the rate is out of range.
std::unique_ptr<AudioInput> OpenPcm(const std::string& path, int sampleRate);

// Live when it is a pipe, a FIFO or a terminal, which only real time can keep pace with: in
// virtual time that throws InputError.
std::unique_ptr<SignalSource> OpenPcmSource(const std::string& path, int sampleRate, bool realTime,
                                            double jitterSeconds);

}  // namespace radio

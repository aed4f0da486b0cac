#pragma once
// Where a demodulated source's audio comes from: a sound file, raw samples, or the encoder.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace radio {

class AudioInput {
public:
    virtual ~AudioInput() = default;
    virtual int sampleRate() const = 0;
    // Samples in all, when known before the end.
    virtual std::optional<uint64_t> length() const = 0;
    // Up to count mono samples in [-1, 1]; 0 once the input has ended. A file fills count until
    // its end; a live input returns what has come, waiting only while nothing has.
    virtual size_t read(float* out, size_t count) = 0;
    // From another thread: a read that waits for a live input returns 0 soon.
    virtual void interrupt() {}
    // How often audio was dropped because it came faster than it was read (a sound card).
    virtual uint64_t overruns() const { return 0; }
};

}  // namespace radio

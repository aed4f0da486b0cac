/*
 * Streams one transmission as float samples: lead-in silence, the modulator's tone and, when
 * repeating, silence up to the period's end. The constructor turns seconds into send units and
 * these into sample counts; read() then moves position_ through the stretches and rewinds the
 * modulator whenever a period is used up.
 */
#include "radio/transmission_audio.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace radio {
namespace {

SendTime UnitsOf(double seconds) {
    return static_cast<SendTime>(std::llround(seconds * static_cast<double>(kSendUnitsPerSecond)));
}

uint64_t SamplesOf(SendTime units, int rate) {
    return static_cast<uint64_t>(units) * static_cast<uint64_t>(rate) /
           static_cast<uint64_t>(kSendUnitsPerSecond);
}

}  // namespace

TransmissionAudio::TransmissionAudio(Transmission transmission, int sampleRate,
                                     double leadInSeconds, std::optional<double> repeatEverySeconds)
    : transmission_(std::move(transmission)),
      rate_(sampleRate),
      modulator_(transmission_, sampleRate),
      leadIn_(SamplesOf(UnitsOf(leadInSeconds), sampleRate)),
      period_(0) {
    if (repeatEverySeconds) {
        const SendTime step = UnitsOf(*repeatEverySeconds);
        // An interval under half a send unit rounds to 0, which PeriodOnGrid would divide by.
        if (step <= 0) {
            throw std::invalid_argument("repeat interval must be positive");
        }
        // With a 10 s step, 1 s of lead-in and a 12 s transmission, 665600 units round up to
        // 1024000, so the period is 20 s or 960000 samples at 48000 Hz.
        period_ = SamplesOf(PeriodOnGrid(UnitsOf(leadInSeconds) + transmission_.duration(), step),
                            sampleRate);
        // The grid's sample count is rounded down, while the modulator counts its own samples; the
        // maximum keeps a period from ending before its tone does.
        period_ = std::max(period_, leadIn_ + modulator_.totalSamples());
    }
}

std::optional<uint64_t> TransmissionAudio::length() const {
    if (period_ > 0) {
        return std::nullopt;
    }
    return leadIn_ + modulator_.totalSamples();
}

size_t TransmissionAudio::read(float* out, size_t count) {
    size_t done = 0;
    while (done < count) {
        if (period_ > 0 && position_ == period_) {
            position_ = 0;
            modulator_.rewind();
        }
        const uint64_t toneEnd = leadIn_ + modulator_.totalSamples();
        const uint64_t periodEnd = period_ > 0 ? period_ : toneEnd;
        if (position_ >= periodEnd) {
            break;
        }
        const size_t want = count - done;
        size_t got = 0;
        if (position_ < leadIn_ || position_ >= toneEnd) {
            const uint64_t silenceEnd = position_ < leadIn_ ? leadIn_ : periodEnd;
            got = static_cast<size_t>(std::min<uint64_t>(want, silenceEnd - position_));
            std::fill_n(out + done, got, 0.0f);
        } else {
            got = modulator_.generate(out + done, want);
        }
        done += got;
        position_ += got;
    }
    return done;
}

}  // namespace radio

#include "radio/signal_meter.h"

#include <algorithm>
#include <cmath>

namespace radio {
namespace {

constexpr double kShortestLineSeconds = 0.04;
constexpr double kLongestLineSeconds = 2.0;
constexpr double kSilenceDbfs = -120;
// How far two line intervals may differ and still count as one pace: a little for the
// decisions' own jitter.
constexpr double kPaceTolerance = 0.02;
constexpr int kEvenIntervalsForLock = 3;
constexpr uint8_t kSyncBit = 0x10;

}  // namespace

SignalMeter::SignalMeter(double sampleRate)
    : shortestLine_(static_cast<uint64_t>(kShortestLineSeconds * sampleRate)),
      longestLine_(static_cast<uint64_t>(kLongestLineSeconds * sampleRate)),
      levelDbfs_(kSilenceDbfs) {}

void SignalMeter::measure(const float* audio, const uint8_t* outputs, size_t count) {
    if (count == 0) {
        return;
    }
    double energy = 0;
    for (size_t i = 0; i < count; ++i) {
        energy += static_cast<double>(audio[i]) * audio[i];
        const bool sync = (outputs[i] & kSyncBit) != 0;
        if (sync && !syncWas_) {
            syncEdge(sample_ + i);
        }
        syncWas_ = sync;
    }
    sample_ += count;
    const double rms = std::sqrt(energy / static_cast<double>(count));
    levelDbfs_ = rms > 0 ? std::max(kSilenceDbfs, 20 * std::log10(rms)) : kSilenceDbfs;
}

void SignalMeter::syncEdge(uint64_t at) {
    const uint64_t interval = at - lastEdge_;
    lastEdge_ = at;
    if (interval < shortestLine_ || interval > longestLine_) {
        evenIntervals_ = 0;
        lastInterval_ = 0;
        return;
    }
    const double difference =
        std::abs(static_cast<double>(interval) - static_cast<double>(lastInterval_));
    const bool even =
        lastInterval_ != 0 && difference <= kPaceTolerance * static_cast<double>(lastInterval_) + 2;
    evenIntervals_ = even ? evenIntervals_ + 1 : 0;
    lastInterval_ = interval;
}

bool SignalMeter::syncLocked() const {
    // A lock ends when the next sync is well overdue.
    return evenIntervals_ >= kEvenIntervalsForLock &&
           sample_ - lastEdge_ <= lastInterval_ + lastInterval_ / 2;
}

}  // namespace radio

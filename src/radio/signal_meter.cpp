#include "radio/signal_meter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "radio/packed_runs.h"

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

using Float4 = float __attribute__((vector_size(16)));
using Double4 = double __attribute__((vector_size(32)));

// The sum of the squares in double, eight lanes at a time: the same in any order for a block of
// 16-bit samples (each square a whole number of 2^-30), and as near as one sum after another for
// a block of any other kind.
__attribute__((target_clones("avx2", "default"))) double SumOfSquares(const float* x,
                                                                      size_t count) {
    Double4 low{}, high{};
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        Float4 lo, hi;
        std::memcpy(&lo, x + i, sizeof lo);
        std::memcpy(&hi, x + i + 4, sizeof hi);
        // Element by element: GCC widens four floats at once only so.
        const Double4 l{lo[0], lo[1], lo[2], lo[3]};
        const Double4 h{hi[0], hi[1], hi[2], hi[3]};
        low += l * l;
        high += h * h;
    }
    const Double4 lanes = low + high;
    double sum = lanes[0] + lanes[1] + lanes[2] + lanes[3];
    for (; i < count; ++i) {
        sum += static_cast<double>(x[i]) * x[i];
    }
    return sum;
}

}  // namespace

SignalMeter::SignalMeter(double sampleRate)
    : shortestLine_(static_cast<uint64_t>(kShortestLineSeconds * sampleRate)),
      longestLine_(static_cast<uint64_t>(kLongestLineSeconds * sampleRate)),
      levelDbfs_(kSilenceDbfs) {}

void SignalMeter::measure(const float* audio, const uint8_t* outputs, size_t count) {
    if (count == 0) {
        return;
    }
    // Only where the sync bit changes is there anything to do.
    for (size_t i = 0;;) {
        i += RunOfBits(outputs + i, count - i, kSyncBit, syncWas_ ? kSyncBit : 0);
        if (i == count) {
            break;
        }
        syncWas_ = !syncWas_;
        if (syncWas_) {
            syncEdge(sample_ + i);
        }
    }
    sample_ += count;
    const double rms = std::sqrt(SumOfSquares(audio, count) / static_cast<double>(count));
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

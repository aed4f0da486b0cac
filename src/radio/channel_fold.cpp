#include "radio/channel_fold.h"

#include <cmath>
#include <limits>
#include <vector>

namespace radio {
namespace {

// Channels whose correlation with the chosen one is at least this (or at most its negative)
// agree with it.
constexpr double kAgreement = 0.5;

double Sample(const float* interleaved, size_t channels, size_t frame, size_t channel) {
    return static_cast<double>(interleaved[frame * channels + channel]);
}

// How far a channel is from one tone at a time: the spread of its frequency, from the powers of
// the signal and of its first and second differences (for one steady tone the second
// difference's power is the square of the first's, relative to the signal's; broadband sound
// has much more). Infinite for silence.
double Spread(const float* interleaved, size_t frames, size_t channels, size_t c) {
    double p0 = 0, p1 = 0, p2 = 0;
    for (size_t f = 2; f < frames; ++f) {
        const double x0 = Sample(interleaved, channels, f, c);
        const double x1 = Sample(interleaved, channels, f - 1, c);
        const double x2 = Sample(interleaved, channels, f - 2, c);
        p0 += x0 * x0;
        p1 += (x0 - x1) * (x0 - x1);
        p2 += (x0 - 2 * x1 + x2) * (x0 - 2 * x1 + x2);
    }
    if (p0 <= 0 || p1 <= 0) {
        return std::numeric_limits<double>::infinity();
    }
    const double m1 = p1 / p0;
    return p2 / p0 / (m1 * m1) - 1;
}

}  // namespace

void FoldChannels(const float* interleaved, size_t frames, size_t channels, float* out) {
    if (channels == 1) {
        for (size_t f = 0; f < frames; ++f) {
            out[f] = interleaved[f];
        }
        return;
    }
    size_t best = 0;
    double bestSpread = std::numeric_limits<double>::infinity();
    for (size_t c = 0; c < channels; ++c) {
        const double spread = Spread(interleaved, frames, channels, c);
        if (spread < bestSpread) {
            bestSpread = spread;
            best = c;
        }
    }
    // The sign each channel is mixed in with: +1, -1, or 0 for a channel left out.
    std::vector<double> sign(channels, 0.0);
    sign[best] = 1;
    double power = 0;
    for (size_t f = 0; f < frames; ++f) {
        power += Sample(interleaved, channels, f, best) * Sample(interleaved, channels, f, best);
    }
    double mixed = 1;
    for (size_t c = 0; c < channels; ++c) {
        if (c == best || power <= 0) {
            continue;
        }
        double cross = 0, own = 0;
        for (size_t f = 0; f < frames; ++f) {
            const double x = Sample(interleaved, channels, f, c);
            cross += x * Sample(interleaved, channels, f, best);
            own += x * x;
        }
        const double correlation = own > 0 ? cross / std::sqrt(own * power) : 0;
        if (std::abs(correlation) >= kAgreement) {
            sign[c] = correlation > 0 ? 1 : -1;
            mixed += 1;
        }
    }
    for (size_t f = 0; f < frames; ++f) {
        double sum = 0;
        for (size_t c = 0; c < channels; ++c) {
            sum += sign[c] * Sample(interleaved, channels, f, c);
        }
        out[f] = static_cast<float>(sum / mixed);
    }
}

}  // namespace radio

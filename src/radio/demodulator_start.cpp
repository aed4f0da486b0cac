#include "radio/demodulator_start.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "radio/transmission.h"

namespace radio {
namespace {

// The tone window sits inside the 30 ms start tone with room for the filter's edges.
constexpr double kToneWindowSeconds = 0.026;
constexpr double kGapSeconds = 0.0015;
constexpr double kAfterSeconds = 0.005;
constexpr double kBeforeSeconds = 0.008;
constexpr double kToneSeconds = static_cast<double>(kStartToneUnits) / kSendUnitsPerSecond;
constexpr double kLineSyncSeconds = static_cast<double>(kLineSyncUnits) / kSendUnitsPerSecond;
// Line periods of the modes, and how many of their lines confirm a start: as many as fit in the
// same stretch, so that both hypotheses weigh alike.
constexpr double kShortLineSeconds = 0.0625;
constexpr double kLongLineSeconds = 0.125;
constexpr int kShortLines = 4;
constexpr int kLongLines = 2;
// The video of line 0 lasts one line period less the 5 ms of a line sync after the 30 ms tone.
constexpr double kFirstSyncAfterBegin = kToneSeconds - kLineSyncSeconds;
// Sender clocks within this of the nominal rate still confirm.
constexpr double kClockTolerance = 0.025;
constexpr double kSearchSeconds = 0.0035;

constexpr double kMaxOffsetHz = 350;
constexpr double kCandidateCoherence = 0.35;
constexpr double kSteadyHz = 80;  // each third of the tone lies this close to the whole
constexpr double kRiseHz = 150;   // video lies at least black's 300 Hz above the sync tone
constexpr double kBeforeScore = 0.5;
constexpr double kConfirmScore = 0.6;
constexpr double kCleanMargin = 0.2;
constexpr double kBelowHz = 300;
constexpr double kBelowScore = 0.6;
constexpr int kBelowWindows = 2;

int Samples(double seconds, double rate) {
    return std::max(1, static_cast<int>(std::lround(seconds * rate)));
}

// Near 1 for a clean tone at the reference phase, at most 0 for a tone more than 45 degrees of
// lag phase away (which black, 300 Hz above the sync tone, is), near 0 for noise.
double Score(const ProductWindow& w, std::complex<double> reference) {
    const std::complex<double> z = w.against(reference);
    return z.real() - std::abs(z.imag());
}

}  // namespace

StartToneFinder::StartToneFinder(double rate, int lag, double hzPerRadian, double centreHz)
    : rate_(rate),
      lag_(lag),
      hzPerRadian_(hzPerRadian),
      centreHz_(centreHz),
      toneLength_(Samples(kToneWindowSeconds, rate)),
      gap_(Samples(kGapSeconds, rate) + lag / 2),
      afterLength_(Samples(kAfterSeconds, rate)),
      beforeLength_(Samples(kBeforeSeconds, rate)),
      syncLength_(Samples(kLineSyncSeconds, rate)),
      toneSamples_(Samples(kToneSeconds, rate)) {
    const double lastSync =
        kFirstSyncAfterBegin + std::max(kShortLines * kShortLineSeconds, kLongLines * kLongLineSeconds);
    horizon_ = Samples(lastSync * (1 + kClockTolerance) + kSearchSeconds + 2 * kLineSyncSeconds,
                       rate) +
               lag;
}

std::optional<StartToneFinder::Candidate> StartToneFinder::candidateEndingAt(
    const LaggedProducts& products, uint64_t last) const {
    const auto length = static_cast<uint64_t>(toneLength_);
    const auto gap = static_cast<uint64_t>(gap_);
    const uint64_t first = last + 1 - length;
    const ProductWindow tone = products.window(first, last);
    const double coherence = tone.clean();
    if (coherence < kCandidateCoherence) {
        return std::nullopt;
    }
    const auto hzOf = [&](const ProductWindow& w) {
        return centreHz_ + std::arg(w.sum) * hzPerRadian_;
    };
    const double hz = hzOf(tone);
    if (std::abs(hz - kSyncHz) > kMaxOffsetHz) {
        return std::nullopt;
    }
    const uint64_t third = length / 3;
    for (uint64_t part = 0; part < 3; ++part) {
        const ProductWindow w = products.window(first + part * third, first + part * third + third - 1);
        if (std::abs(hzOf(w) - hz) > kSteadyHz) {
            return std::nullopt;
        }
    }
    const ProductWindow after =
        products.window(last + 1 + gap, last + gap + static_cast<uint64_t>(afterLength_));
    if (after.clean() == 0 || hzOf(after) < hz + kRiseHz) {
        return std::nullopt;
    }
    const std::complex<double> phase = tone.sum / std::abs(tone.sum);
    // Where the stream began less than a start tone before, silence came before it.
    const uint64_t beforeReach =
        gap + (static_cast<uint64_t>(toneSamples_) - length) + static_cast<uint64_t>(beforeLength_);
    if (first > beforeReach + static_cast<uint64_t>(lag_) + 1) {
        const uint64_t beforeLast = first - 1 - gap - (static_cast<uint64_t>(toneSamples_) - length);
        const ProductWindow before =
            products.window(beforeLast + 1 - static_cast<uint64_t>(beforeLength_), beforeLast);
        if (Score(before, phase) >= kBeforeScore) {
            return std::nullopt;
        }
    }
    return Candidate{last, hz, coherence, phase};
}

StartToneFinder::LineSyncs StartToneFinder::lineSyncs(const LaggedProducts& products, const Candidate& c) const {
    const auto s = static_cast<uint64_t>(syncLength_);
    // A line sync between two stretches of video.
    const auto pulse = [&](uint64_t at) {
        return Score(products.window(at, at + s - 1), c.phase) -
               std::max({Score(products.window(at - s, at - 1), c.phase),
                         Score(products.window(at + s, at + 2 * s - 1), c.phase), 0.0});
    };
    const uint64_t toneEnd = c.toneEnd + 1 + static_cast<uint64_t>(gap_);
    const double begin = static_cast<double>(toneEnd) - static_cast<double>(toneSamples_);
    const auto mean = [&](double lineSeconds, int lines) {
        LineSyncs found;
        for (int k = 1; k <= lines; ++k) {
            const double expected = begin + (kFirstSyncAfterBegin + k * lineSeconds) * rate_;
            const double reach = (kSearchSeconds + kClockTolerance * k * lineSeconds) * rate_;
            double best = -2;
            uint64_t bestAt = 0;
            for (auto at = static_cast<uint64_t>(std::lround(expected - reach));
                 static_cast<double>(at) <= expected + reach; ++at) {
                const double p = pulse(at);
                if (p > best) {
                    best = p;
                    bestAt = at;
                }
            }
            found.score += best / lines;
            found.coherence += products.window(bestAt, bestAt + s - 1).clean() / lines;
        }
        return found;
    };
    // Nothing a picture sends lies below its syncs; inside a picture a tone at black would have
    // the line syncs 300 Hz below it.
    const std::complex<double> below =
        c.phase * std::polar(1.0, -2 * std::numbers::pi * kBelowHz * lag_ / rate_);
    const auto last = static_cast<uint64_t>(
        begin + (kFirstSyncAfterBegin + kShortLines * kShortLineSeconds) * rate_);
    int lower = 0;
    for (uint64_t at = toneEnd; at + s <= last; at += s / 2) {
        lower += Score(products.window(at, at + s - 1), below) >= kBelowScore ? 1 : 0;
    }
    if (lower >= kBelowWindows) {
        return {};
    }
    const LineSyncs shortLines = mean(kShortLineSeconds, kShortLines);
    const LineSyncs longLines = mean(kLongLineSeconds, kLongLines);
    return shortLines.score > longLines.score ? shortLines : longLines;
}

std::optional<StartTone> StartToneFinder::step(const LaggedProducts& products) {
    const uint64_t newest = products.next() - 1;
    const auto afterReach = static_cast<uint64_t>(gap_ + afterLength_);
    if (newest > afterReach + static_cast<uint64_t>(toneLength_ + lag_) + 1) {
        const uint64_t last = newest - afterReach;
        const std::optional<Candidate> c = candidateEndingAt(products, last);
        // Of a run of candidates, the one where the tone ends: most of the tone in its window
        // and least of it after.
        const auto edge = [&](const Candidate& k) {
            const ProductWindow after = products.window(
                k.toneEnd + 1 + static_cast<uint64_t>(gap_), k.toneEnd + afterReach);
            return k.coherence - after.against(k.phase).real();
        };
        if (c && (!open_ || edge(*c) > edge(*open_))) {
            open_ = c;
        }
        if (!c && open_) {
            waiting_.push_back(*open_);
            open_.reset();
        }
    }
    while (!waiting_.empty()) {
        const Candidate& c = waiting_.front();
        const uint64_t toneEnd = c.toneEnd + 1 + static_cast<uint64_t>(gap_);
        const uint64_t begin = toneEnd - static_cast<uint64_t>(toneSamples_);
        if (newest < begin + static_cast<uint64_t>(horizon_)) {
            break;
        }
        const Candidate judged = c;
        waiting_.pop_front();
        const LineSyncs lines = lineSyncs(products, judged);
        // A tone as clean as the line syncs that follow it: not a shorter tone run into video.
        if (lines.score >= kConfirmScore && judged.coherence >= lines.coherence - kCleanMargin) {
            return StartTone{begin, toneEnd, judged.hz - kSyncHz, judged.coherence};
        }
    }
    return std::nullopt;
}

}  // namespace radio

#include "radio/demodulator_start.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>
#include <span>

#include "radio/demodulator_atan.h"
#include "radio/demodulator_samples.h"
#include "radio/demodulator_sector.h"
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
constexpr int kShortLines = 6;
constexpr int kLongLines = 3;
// The video of line 0 lasts one line period less the 5 ms of a line sync after the 30 ms tone.
constexpr double kFirstSyncAfterBegin = kToneSeconds - kLineSyncSeconds;
// Sender clocks within this of the nominal rate still confirm.
constexpr double kClockTolerance = 0.025;
constexpr double kSearchSeconds = 0.0035;
// The tone's end is placed with windows this long either side, this far around the estimate.
constexpr double kStepSideSeconds = 0.003;
constexpr double kStepReachSeconds = 0.004;
constexpr double kStepShiftSeconds = 0.001;  // how far off the placed end may still be

constexpr double kMaxOffsetHz = 350;
constexpr double kCandidateCoherence = 0.35;
constexpr double kSteadyHz = 80;     // each third of the tone lies this close to the whole
constexpr double kStillTone = 0.75;  // black, 300 Hz above the tone, gives 0.59
constexpr double kBeforeScore = 0.5;
constexpr double kConfirmScore = 0.55;
constexpr double kCleanMargin = 0.2;
constexpr double kStandOut = 0.95;
constexpr double kBelowHz = 300;
constexpr double kBelowScore = 0.6;
constexpr int kBelowWindows = 2;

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
      toneLength_(SamplesOf(kToneWindowSeconds, rate)),
      gap_(SamplesOf(kGapSeconds, rate) + lag / 2),
      afterLength_(SamplesOf(kAfterSeconds, rate)),
      beforeLength_(SamplesOf(kBeforeSeconds, rate)),
      syncLength_(SamplesOf(kLineSyncSeconds, rate)),
      toneSamples_(SamplesOf(kToneSeconds, rate)),
      stepSide_(SamplesOf(kStepSideSeconds, rate)),
      stepReach_(SamplesOf(kStepReachSeconds, rate)),
      stepShift_(SamplesOf(kStepShiftSeconds, rate)) {
    const double radiansPerHz = 2 * std::numbers::pi * lag / rate;
    syncPhase_ = std::polar(1.0, -(kSyncHz - centreHz) * radiansPerHz);
    rangeSlope_ = std::tan(kMaxOffsetHz * radiansPerHz);
    // The widest spread of one line's sync over the fits: the last line of either period.
    const double lastSync = kFirstSyncAfterBegin + std::max(kShortLines * kShortLineSeconds,
                                                            kLongLines * kLongLineSeconds);
    pulsesPerLine_ =
        static_cast<int>(std::ceil(2 * kClockTolerance * lastSync * rate)) + 2 * stepShift_ + 2;
    pulses_.assign(static_cast<size_t>(pulsesPerLine_ * std::max(kShortLines, kLongLines)), 0.0);
    horizon_ =
        SamplesOf(lastSync * (1 + kClockTolerance) + kSearchSeconds + 2 * kLineSyncSeconds, rate) +
        lag;
}

uint64_t StartToneFinder::looksInRange(const LaggedProducts& products, uint64_t last,
                                       size_t count) const {
    const auto length = static_cast<uint64_t>(toneLength_);
    uint64_t inside = 0;
    // Between the ring's wraps.
    for (size_t done = 0; done < count;) {
        const uint64_t at = last + 2 * done;
        const std::span<const std::complex<double>> to = products.runningSums(at);
        const std::span<const std::complex<double>> from = products.runningSums(at - length);
        const size_t n = std::min(count - done, (std::min(to.size(), from.size()) + 1) / 2);
        inside |= EveryOtherInSector(to.data(), from.data(), n, syncPhase_, rangeSlope_) << done;
        done += n;
    }
    return inside;
}

// Everything it calls inlined: its windows share their loads of the running totals.
[[gnu::flatten]] std::optional<StartToneFinder::Candidate>
StartToneFinder::candidateInRangeEndingAt(const LaggedProducts& products, uint64_t last) const {
    const auto length = static_cast<uint64_t>(toneLength_);
    const auto gap = static_cast<uint64_t>(gap_);
    const uint64_t first = last + 1 - length;
    const ProductWindow tone = products.window(first, last);
    if (!tone.cleanAtLeast(kCandidateCoherence)) {
        return std::nullopt;
    }
    const double coherence = tone.clean();
    const std::complex<double> phase = tone.sum / std::sqrt(std::norm(tone.sum));
    // The tone ends here: what follows is another tone, or many (video), or nothing. Dark video
    // passes everything above and most often fails here or just below, so these come before the
    // frequencies.
    const ProductWindow after =
        products.window(last + 1 + gap, last + gap + static_cast<uint64_t>(afterLength_));
    if (after.against(phase).real() >= kStillTone * coherence) {
        return std::nullopt;
    }
    // Where the stream began less than a start tone before, silence came before it.
    const uint64_t beforeReach =
        gap + (static_cast<uint64_t>(toneSamples_) - length) + static_cast<uint64_t>(beforeLength_);
    if (first > beforeReach + static_cast<uint64_t>(lag_) + 1) {
        const uint64_t beforeLast =
            first - 1 - gap - (static_cast<uint64_t>(toneSamples_) - length);
        const ProductWindow before =
            products.window(beforeLast + 1 - static_cast<uint64_t>(beforeLength_), beforeLast);
        if (Score(before, phase) >= kBeforeScore) {
            return std::nullopt;
        }
    }
    const auto hzOf = [&](const ProductWindow& w) {
        return centreHz_ +
               FastAtan2(static_cast<float>(w.sum.imag()), static_cast<float>(w.sum.real())) *
                   hzPerRadian_;
    };
    const double hz = hzOf(tone);
    if (std::abs(hz - kSyncHz) > kMaxOffsetHz) {
        return std::nullopt;
    }
    const uint64_t third = length / 3;
    for (uint64_t part = 0; part < 3; ++part) {
        const ProductWindow w =
            products.window(first + part * third, first + part * third + third - 1);
        if (std::abs(hzOf(w) - hz) > kSteadyHz) {
            return std::nullopt;
        }
    }
    return Candidate{last, hz, coherence, phase};
}

StartToneFinder::LineSyncs StartToneFinder::lineSyncs(const LaggedProducts& products,
                                                      const Candidate& c, uint64_t end) const {
    const auto s = static_cast<uint64_t>(syncLength_);
    const auto near = [&](uint64_t from) {
        return products.window(from, from + s - 1).against(c.phase).real();
    };
    // A line sync between two stretches of video, which may be as dark as black.
    const auto pulse = [&](uint64_t at) {
        const auto beside = [&](uint64_t from) {
            return Score(products.window(from, from + s - 1), c.phase);
        };
        return near(at) - std::max({beside(at - s), beside(at + s), 0.0});
    };
    const double begin = static_cast<double>(end) - static_cast<double>(toneSamples_);
    // The syncs of the first lines, for a line period, a sender's clock off by up to the
    // tolerance and a shift of the whole by a little: the best of those that fit together.
    const auto fit = [&](double lineSeconds, int lines) {
        const double lastSync = (kFirstSyncAfterBegin + lines * lineSeconds) * rate_;
        const double clockStep = 1 / lastSync;  // moves the last sync by one sample
        const auto syncAt = [&](int k, double clock, int shift) {
            return static_cast<uint64_t>(RoundHalfAway(
                begin + shift + (kFirstSyncAfterBegin + k * lineSeconds) * rate_ * (1 + clock)));
        };
        // Each line's pulses, once, over every place that some fit puts its sync.
        const auto width = static_cast<size_t>(pulsesPerLine_);
        std::array<uint64_t, std::max(kShortLines, kLongLines) + 1> firstPulse{};
        for (int k = 1; k <= lines; ++k) {
            const uint64_t from = syncAt(k, -kClockTolerance, -stepShift_);
            firstPulse[static_cast<size_t>(k)] = from;
            for (size_t i = 0; i < width; ++i) {
                pulses_[static_cast<size_t>(k - 1) * width + i] = pulse(from + i);
            }
        }
        double bestScore = -2;
        double bestClock = 0;
        int bestShift = 0;
        for (double clock = -kClockTolerance; clock <= kClockTolerance; clock += clockStep) {
            for (int shift = -stepShift_; shift <= stepShift_; ++shift) {
                double score = 0;
                for (int k = 1; k <= lines; ++k) {
                    const uint64_t from = firstPulse[static_cast<size_t>(k)];
                    const size_t i = std::min<size_t>(syncAt(k, clock, shift) - from, width - 1);
                    score += pulses_[static_cast<size_t>(k - 1) * width + i];
                }
                if (score > bestScore) {
                    bestScore = score;
                    bestClock = clock;
                    bestShift = shift;
                }
            }
        }
        LineSyncs found{bestScore / lines, 0};
        for (int k = 1; k <= lines; ++k) {
            const uint64_t at = syncAt(k, bestClock, bestShift);
            found.coherence += products.window(at, at + s - 1).clean() / lines;
        }
        return found;
    };
    const LineSyncs shortLines = fit(kShortLineSeconds, kShortLines);
    const LineSyncs longLines = fit(kLongLineSeconds, kLongLines);
    return shortLines.score > longLines.score ? shortLines : longLines;
}

// Nothing a picture sends lies below its syncs; inside a picture a tone at black has the line
// syncs 300 Hz below it, within a line.
bool StartToneFinder::toneBelowFollows(const LaggedProducts& products, const Candidate& c,
                                       uint64_t end) const {
    const std::complex<double> below =
        c.phase * std::polar(1.0, -2 * std::numbers::pi * kBelowHz * lag_ / rate_);
    const auto s = static_cast<uint64_t>(syncLength_);
    const auto last = end + static_cast<uint64_t>(horizon_ - toneSamples_);
    int lower = 0;
    for (uint64_t at = end; at + s <= last && lower < kBelowWindows; at += s / 2) {
        lower += Score(products.window(at, at + s - 1), below) >= kBelowScore ? 1 : 0;
    }
    return lower >= kBelowWindows;
}

// Where the tone gives way to video: the step between the most of the tone before it and the
// least after it, within a few milliseconds of the first estimate.
uint64_t StartToneFinder::refinedEnd(const LaggedProducts& products, const Candidate& c,
                                     uint64_t estimate) const {
    const auto side = static_cast<uint64_t>(stepSide_);
    const auto reach = static_cast<uint64_t>(stepReach_);
    const auto near = [&](uint64_t first, uint64_t last) {
        return products.window(first, last).against(c.phase).real();
    };
    uint64_t best = estimate;
    double bestStep = -1e9;
    for (uint64_t e = estimate - reach; e <= estimate + reach; ++e) {
        const double step = near(e - side, e - 1) - near(e, e + side - 1);
        if (step > bestStep) {
            bestStep = step;
            best = e;
        }
    }
    return best;
}

void StartToneFinder::look(const LaggedProducts& products, uint64_t last, uint64_t newest,
                           bool inRange) {
    const std::optional<Candidate> c =
        inRange ? candidateInRangeEndingAt(products, last) : std::nullopt;
    // Of a run of candidates, the one with the cleanest tone, which gives the best phase; where
    // the tone ends is placed afterwards.
    if (c && (!open_ || c->coherence > open_->coherence)) {
        open_ = c;
    }
    if (!c && open_) {
        const uint64_t due = estimatedEnd(*open_) - static_cast<uint64_t>(toneSamples_) +
                             static_cast<uint64_t>(horizon_);
        waiting_.push_back({*open_, std::max(due, newest)});
        open_.reset();
    }
}

uint64_t StartToneFinder::estimatedEnd(const Candidate& c) const {
    return c.toneEnd + 1 + static_cast<uint64_t>(gap_);
}

std::optional<StartTone> StartToneFinder::confirmed(const LaggedProducts& products,
                                                    const Candidate& c) const {
    const uint64_t toneEnd = estimatedEnd(c);
    if (toneBelowFollows(products, c, toneEnd)) {
        return std::nullopt;
    }
    const uint64_t end = refinedEnd(products, c, toneEnd);
    const LineSyncs lines = lineSyncs(products, c, end);
    // Line syncs where a picture has them, each at the tone's frequency with video beside it, and
    // a tone as clean as they are: not a shorter tone run into video.
    if (lines.score >= kConfirmScore && lines.score >= kStandOut * lines.coherence &&
        c.coherence >= lines.coherence - kCleanMargin) {
        return StartTone{end - static_cast<uint64_t>(toneSamples_), end, c.hz - kSyncHz,
                         c.coherence};
    }
    return std::nullopt;
}

void StartToneFinder::judge(const LaggedProducts& products, uint64_t first, uint64_t end,
                            std::deque<FoundTone>& found) {
    // One confirmation a sample: the candidates after it wait for the next.
    for (uint64_t at = first; !waiting_.empty(); waiting_.pop_front()) {
        at = std::max(at, waiting_.front().judgedAt);
        if (at >= end) {
            return;
        }
        if (const std::optional<StartTone> tone = confirmed(products, waiting_.front().candidate)) {
            found.push_back({*tone, at});
            ++at;
        }
    }
}

void StartToneFinder::scan(const LaggedProducts& products, uint64_t first, uint64_t end,
                           std::deque<FoundTone>& found) {
    const auto afterReach = static_cast<uint64_t>(gap_ + afterLength_);
    // From here on the tone window, and the samples a lag before it, lie within the stream.
    const uint64_t looksFrom = afterReach + static_cast<uint64_t>(toneLength_ + lag_) + 2;
    // Every other sample is close enough: the tone's end is placed afterwards. Looks and
    // judgements only read the products, all there for the block, so the looks come first and
    // each candidate is judged at the sample that a look at every sample would judge it at.
    uint64_t newest = std::max(first, looksFrom);
    newest += newest % 2;
    while (newest < end) {
        // Most windows are video, well above the start tone's range: told apart first, in one
        // loop over up to 64 looks.
        const auto looks = static_cast<size_t>(std::min<uint64_t>(64, (end - newest + 1) / 2));
        const uint64_t inside = looksInRange(products, newest - afterReach, looks);
        // Out of a run of candidates, a look out of range changes nothing: on to the next in it.
        for (size_t j = 0; j < looks; ++j) {
            if (!open_) {
                const uint64_t ahead = inside >> j;
                if (ahead == 0) {
                    break;
                }
                j += static_cast<size_t>(std::countr_zero(ahead));
            }
            const uint64_t at = newest + 2 * j;
            look(products, at - afterReach, at, ((inside >> j) & 1) != 0);
        }
        newest += 2 * looks;
    }
    judge(products, first, end, found);
}

}  // namespace radio

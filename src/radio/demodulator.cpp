#include "radio/demodulator.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <vector>

#include "radio/demodulator_atan.h"
#include "radio/demodulator_carrier.h"
#include "radio/demodulator_channel.h"
#include "radio/demodulator_echo.h"
#include "radio/demodulator_median.h"
#include "radio/demodulator_products.h"
#include "radio/demodulator_ramp.h"
#include "radio/demodulator_ring.h"
#include "radio/demodulator_samples.h"
#include "radio/demodulator_start.h"
#include "radio/transmission.h"

namespace radio {
namespace {

constexpr double kCentreHz = (kSyncHz + kWhiteHz) / 2;  // mixed down to 0 Hz
constexpr double kMinRate = 8000;
constexpr double kInternalRateFloor = 3600;  // higher rates are decimated to at least this
// The channel holds the band from sync to white with 300 Hz of tuning offset either side.
constexpr double kChannelPassHz = 1000;
constexpr double kChannelStopHz = 2000;

// The discriminator compares the phase across this lag. Long enough that noise, unlike a tone,
// has lost its correlation (no pull towards the band's middle at low SNR), short enough that the
// band's edges with ±300 Hz of tuning offset stay well within ±180 degrees.
constexpr double kLagSeconds = 0.0005;
// Averaging windows of the lagged products: edges are placed with the short one; levels come
// from the short one at a good SNR and from the long one below kLongLevelBelowDb.
constexpr double kShortWindowSeconds = 0.0006;
constexpr double kLongWindowSeconds = 0.0015;
constexpr double kLongLevelBelowDb = 25;
constexpr double kSyncWindowSeconds = 0.0025;

constexpr double kSyncThresholdHz = 1350;
constexpr double kHysteresisHz = 10;
constexpr double kMaxOffsetHz = 350;
constexpr double kStartHoldSeconds = 0.010;
// How far from a confirmed start tone's edges the sync detector's own edges may lie.
constexpr double kToneEdgeSeconds = 0.003;
constexpr double kToneEndSlackSeconds = 0.0004;
// Line syncs: the squelch, and the cleaner ones that may correct the tuning offset.
constexpr float kSyncCoherence = 0.6f;
constexpr float kTrackingCoherence = 0.7f;
constexpr double kLineSyncTracking = 0.15;
// The SNR is the median of this many recent line syncs' measurements.
constexpr size_t kSnrSyncs = 15;
constexpr double kMaxCoherence = 0.9999;  // SNR estimates stop at about 40 dB
constexpr double kLineSyncMinSeconds = 0.004;
constexpr double kLineSyncMaxSeconds = 0.006;
constexpr double kInitialSnrDb = 30;
// Channel samples analysed together, a step at a time over the block: the arctangents then run
// in a loop the compiler vectorises.
constexpr size_t kBlock = 64;

// Odd window lengths, so that a window has a centre sample.
int OddSamples(double seconds, double rate) {
    return SamplesOf(seconds, rate) / 2 * 2 + 1;
}

}  // namespace

struct Demodulator::State {
    explicit State(double sampleRate);
    // Up to blockInputs input samples into as many outputs.
    void block(const float* in, size_t count, uint8_t* out);
    // The channel's samples of a block into the products and the windows' frequencies.
    void analyse(size_t count);
    float hz(float turn) const { return static_cast<float>(kCentreHz + turn * hzPerRadian); }
    // The frequencies of count arctangents into ring from number from on.
    void storeHz(Ring<float>& ring, uint64_t from, const float* turn, size_t count) const;
    double corrected(const Ring<float>& ring, uint64_t i) const { return ring[i] - offsetHz; }
    double pixelHz(uint64_t i) const {
        return std::clamp(corrected(shortHz, i), kBlackHz, kWhiteHz);
    }
    double snrFromCoherence(double clean) const {
        const double c = std::clamp(clean, 1e-3, kMaxCoherence);
        return 10 * std::log10(c / (1 - c) * snrPerChannelSnr);
    }

    // The decisions on count channel samples from m on, each making decimation outputs from p on.
    void decideRun(uint64_t m, size_t count, uint8_t* p);
    // Of those, the first ones in picture where no sync can begin and no start tone is near:
    // levels alone. How many it made.
    size_t quietRun(uint64_t m, size_t count, uint8_t* p);
    template <size_t kSteps>
    size_t quietRun(uint64_t m, size_t count, uint8_t* p);
    // The first decision that a start tone could change: none are quiet from there.
    uint64_t toneNear() const;
    // The decision on channel sample m, in steps.
    void decide(uint64_t m, uint8_t* outputs);
    void takeStartTone(uint64_t m);
    void detectSyncOn(uint64_t m);
    // The sync window looking into a sync: the first of the sync detector's tests.
    bool syncMayBegin(uint64_t m) const {
        return corrected(syncHz, m + static_cast<uint64_t>(syncLength / 2)) < kSyncThresholdHz;
    }
    void restartForTone(uint64_t m);
    void detectSyncOff(uint64_t m);
    void measureLineSync(uint64_t m);
    void raiseStart(uint64_t m);
    float level(uint64_t m);
    // The levels of count decisions in picture from m on, from the long window below
    // kLongLevelBelowDb, else from the short.
    void pictureLevels(uint64_t m, size_t count, float* levels);
    template <bool kLong>
    void pictureLevels(uint64_t m, size_t count, float* levels);
    // The levels of the count windows centred on first, first + 1 ...
    template <bool kLong>
    void windowLevels(uint64_t first, size_t count, float* levels);
    void emit(float levelNow, uint8_t* p);

    int decimation;
    double rate;  // after decimation
    size_t blockInputs;
    ChannelFilter channel;
    CarrierCanceller carrier;
    EchoCanceller echo;
    double hzPerRadian;
    double snrPerChannelSnr;  // from the channel's signal-to-noise ratio to that in 3 kHz
    int lag;
    int shortLength, longLength, syncLength;
    // Decisions this far after a sync ends are the first whose level window holds no sync tone.
    int shortClear, longClear;
    int lookahead;  // decisions lag the newest analysed sample by this much
    int startHold, toneEdge;
    int toneEndSlack;  // a confirmed tone's end is known to within this
    int lineSyncMin, lineSyncMax;
    size_t delay;

    LaggedProducts products;
    StartToneFinder startFinder;
    // Frequencies of windows, stored by the window's centre sample.
    Ring<float> shortHz, syncHz;

    // A block's channel samples, the input samples they are due at, and their windows' sums
    // (short and sync) waiting for their arctangents.
    std::vector<Complex> channelOut;
    std::vector<size_t> channelAt;
    std::vector<float> shortRe, shortIm, syncRe, syncIm, shortTurn, syncTurn;
    std::vector<float> runLevels;  // the level before a quiet run, then its decisions'
    std::vector<float> longRe, longIm, longTurn;  // the long windows that those levels come from

    // Decisions.
    std::deque<FoundTone> startTones;  // confirmed, not yet reached
    std::optional<StartTone> tone;     // the start tone being decided
    bool sync = false, start = false;
    uint64_t syncOnAt = 0;
    uint64_t syncOffAt = 0;
    double offsetHz = 0;
    double snrDb = kInitialSnrDb;
    RecentMedian<kSnrSyncs> snrSyncs;
    // Each decision at m makes the outputs for the input samples from decision m - 1 to m:
    // levels interpolated between the two, a sync edge where the short window crossed its
    // threshold. Decisions come at 3.6 to 5.4 kHz, and a line that starts a sample late is a column
    // off. Those of the outputs that run on past a block's end wait here for the next block.
    std::vector<uint8_t> pending;
    // The middle of each of those samples' periods (a reader holds an output until the next), as
    // a fraction of the step from m - 1 to m.
    std::vector<float> subPosition;
    size_t nextPending = 0;  // the first of them not yet given out
    float lastLevel = 0;
    bool lastSync = false, lastStart = false;
    float crossing = 0;  // of a sync edge decided at m, as a fraction of the step from m - 1
};

Demodulator::State::State(double sampleRate)
    : decimation(std::max(1, static_cast<int>(sampleRate / kInternalRateFloor))),
      rate(sampleRate / decimation),
      blockInputs(kBlock * static_cast<size_t>(decimation)),
      channel(sampleRate, decimation, kCentreHz, kChannelPassHz, kChannelStopHz),
      carrier(rate),
      echo(rate),
      hzPerRadian(rate / (2 * std::numbers::pi * SamplesOf(kLagSeconds, rate))),
      lag(SamplesOf(kLagSeconds, rate)),
      shortLength(OddSamples(kShortWindowSeconds, rate)),
      longLength(OddSamples(kLongWindowSeconds, rate)),
      syncLength(OddSamples(kSyncWindowSeconds, rate)),
      startHold(SamplesOf(kStartHoldSeconds, rate)),
      toneEdge(SamplesOf(kToneEdgeSeconds, rate)),
      toneEndSlack(SamplesOf(kToneEndSlackSeconds, rate)),
      lineSyncMin(SamplesOf(kLineSyncMinSeconds, rate)),
      lineSyncMax(SamplesOf(kLineSyncMaxSeconds, rate)),
      // Half a second and a block: decisions made at the end of a block look that far back.
      products(PowerOfTwoAbove(0.5 * rate + kBlock), lag),
      startFinder(rate, lag, hzPerRadian, kCentreHz),
      shortHz(PowerOfTwoAbove(0.5 * rate + kBlock), static_cast<float>(kCentreHz)),
      syncHz(PowerOfTwoAbove(0.5 * rate + kBlock), static_cast<float>(kCentreHz)) {
    shortClear = static_cast<int>(std::ceil(shortLength / 2 + lag / 2.0));
    longClear = static_cast<int>(std::ceil(longLength / 2 + lag / 2.0));
    snrPerChannelSnr = channel.noiseBandwidth() * sampleRate / 3000.0;
    // A decision at m looks at the sync window beside m + syncLength / 2 and at the short window
    // beyond m + shortLength; a start tone must have been confirmed before decisions reach it.
    lookahead = std::max({startFinder.horizon() + toneEdge, syncLength, 2 * shortLength}) + 1;
    // Output for input sample n: the decision on the internal sample made lookahead samples
    // after it; that sample stands for the middle of its lag, filtered.
    // ... and the input samples output with decision m stand for the step to m from m - 1.
    const double exact = (lookahead + lag / 2.0 + 1) * decimation + channel.delay();
    delay = static_cast<size_t>(std::lround(exact));
    const double residual = static_cast<double>(delay) - exact;
    const size_t blockOutputs = blockInputs / static_cast<size_t>(decimation) + 1;
    channelOut.resize(blockOutputs);
    channelAt.resize(blockOutputs);
    for (std::vector<float>* v : {&shortRe, &shortIm, &syncRe, &syncIm, &shortTurn, &syncTurn,
                                  &longRe, &longIm, &longTurn}) {
        v->resize((blockOutputs + 3) / 4 * 4);  // whole vectors of four
    }
    runLevels.resize(blockOutputs + 1);
    pending.assign(static_cast<size_t>(decimation), 0);
    for (int k = 0; k < decimation; ++k) {
        subPosition.push_back(static_cast<float>((k + 0.5 - residual) / decimation));
    }
}

void Demodulator::State::block(const float* in, size_t count, uint8_t* out) {
    const size_t samples = channel.process(in, count, channelOut.data(), channelAt.data());
    const uint64_t first = products.next();
    analyse(samples);
    const auto steps = static_cast<size_t>(decimation);
    uint8_t* const carried = pending.data();
    // The inputs before the block's first decision carry what the last block's final one made.
    const size_t head = samples > 0 ? channelAt[0] : count;
    std::copy_n(carried + nextPending, head, out);
    nextPending += head;
    for (size_t j = 0; j < samples;) {
        // A decision comes every decimation samples, the first after decimation - 1 of them;
        // the input sample it is due at is the first to carry it. Its outputs go straight to
        // out, unless they run on past the block's end.
        const size_t at = channelAt[j];
        const size_t room = std::min(steps, count - at);
        const uint64_t h = first + j;
        if (room == steps && h > static_cast<uint64_t>(lookahead)) {
            // All the decisions from here whose outputs fit, at once.
            const size_t run = std::min(samples - j, (count - at) / steps);
            decideRun(h - static_cast<uint64_t>(lookahead), run, out + at);
            nextPending = steps;
            j += run;
            continue;
        }
        if (h > static_cast<uint64_t>(lookahead)) {
            decide(h - static_cast<uint64_t>(lookahead), carried);
        } else if (room == steps) {
            std::copy_n(carried, steps, out + at);
        }
        if (room < steps) {
            std::copy_n(carried, room, out + at);
        }
        nextPending = room;
        ++j;
    }
}

void Demodulator::State::analyse(size_t count) {
    // Stage by stage over the block, each loop with its own state in registers.
    Complex* const y = channelOut.data();
    carrier.cancel(y, count);
    echo.cancel(y, count);
    const uint64_t first = products.next();
    products.push(y, count);
    products.sums(first, count, shortLength, shortRe.data(), shortIm.data());
    products.sums(first, count, syncLength, syncRe.data(), syncIm.data());
    startFinder.scan(products, first, first + count, startTones);
    const size_t lanes = (count + 3) / 4 * 4;
    FastAtan2Many(shortIm.data(), shortRe.data(), shortTurn.data(), lanes);
    FastAtan2Many(syncIm.data(), syncRe.data(), syncTurn.data(), lanes);
    storeHz(shortHz, first - static_cast<uint64_t>(shortLength / 2), shortTurn.data(), count);
    storeHz(syncHz, first - static_cast<uint64_t>(syncLength / 2), syncTurn.data(), count);
}

void Demodulator::State::storeHz(Ring<float>& ring, uint64_t from, const float* turn,
                                 size_t count) const {
    for (size_t done = 0; done < count;) {
        const size_t n = std::min(count - done, ring.untilWrap(from + done));
        float* const to = &ring[from + done];
        for (size_t j = 0; j < n; ++j) {
            to[j] = hz(turn[done + j]);
        }
        done += n;
    }
}

// A confirmed start tone sets the tuning and the SNR from itself alone, whatever came before.
// The decision on m sees only the tones confirmed by the time the newest sample was m's
// lookahead beyond it, however many samples of the block have been analysed since.
void Demodulator::State::takeStartTone(uint64_t m) {
    if (startTones.empty() || startTones.front().foundAt > m + static_cast<uint64_t>(lookahead) ||
        m + static_cast<uint64_t>(toneEdge) < startTones.front().tone.begin) {
        return;
    }
    const StartTone next = startTones.front().tone;
    startTones.pop_front();
    if (tone && next.begin < tone->end) {
        return;  // the same tone found twice
    }
    tone = next;
    offsetHz = tone->offsetHz;
    snrDb = snrFromCoherence(tone->coherence);
    snrSyncs.clear();
}

// The sync window looking into the sync confirms it, and the squelch that it is a tone; the
// short window places the edge where it crosses halfway between the last pixel and the sync
// tone, so that the edge does not move with that pixel's level.
void Demodulator::State::detectSyncOn(uint64_t m) {
    const uint64_t ahead = m + static_cast<uint64_t>(syncLength / 2);
    const auto edgeFound = [&](double& threshold, double& edgeHz) {
        if (!syncMayBegin(m)) {
            return false;
        }
        const auto beside = static_cast<uint64_t>(shortLength);
        const double before = m >= beside ? pixelHz(m - beside) : kBlackHz;
        threshold = (before + kSyncHz) / 2;
        edgeHz = corrected(shortHz, m);
        return edgeHz < threshold - kHysteresisHz &&
               products.centred(ahead, syncLength).cleanAtLeast(kSyncCoherence);
    };
    double threshold = 0;
    double edgeHz = 0;
    if (edgeFound(threshold, edgeHz)) {
        const double previous = corrected(shortHz, m - 1);
        crossing =
            static_cast<float>(std::clamp((previous - threshold) / (previous - edgeHz), 0.0, 1.0));
        sync = true;
        syncOnAt = m;
    } else if (tone && m >= tone->begin + static_cast<uint64_t>(toneEdge)) {
        // A confirmed tone too weak for the detector: it begins where the finder placed it.
        crossing = 0;
        sync = true;
        syncOnAt = tone->begin;
    }
}

// Sync on since well before a confirmed tone (a lead-in at the sync frequency): the tone's
// start is counted from where the finder placed it.
void Demodulator::State::restartForTone(uint64_t m) {
    if (tone && !start && m >= tone->begin &&
        syncOnAt + static_cast<uint64_t>(toneEdge) < tone->begin) {
        syncOnAt = tone->begin;
    }
}

void Demodulator::State::detectSyncOff(uint64_t m) {
    if (!sync) {
        return;
    }
    const bool inTone = tone && m + static_cast<uint64_t>(toneEndSlack) < tone->end;
    const bool toneOver = tone && m >= tone->end + static_cast<uint64_t>(toneEndSlack);
    const auto beside = static_cast<uint64_t>(shortLength);
    const double threshold = (pixelHz(m + beside) + kSyncHz) / 2;
    const double edgeHz = corrected(shortHz, m);
    const uint64_t ahead = m + static_cast<uint64_t>(syncLength / 2);
    // Over digital silence the windows sum to exactly zero, which reads as the band's middle:
    // an edge like any other.
    const bool edge =
        edgeHz > threshold + kHysteresisHz && corrected(syncHz, ahead) > kSyncThresholdHz;
    if (inTone || !(edge || toneOver)) {
        return;
    }
    sync = false;
    start = false;
    syncOffAt = m;
    const double previous = corrected(shortHz, m - 1);
    crossing =
        edge
            ? static_cast<float>(std::clamp((threshold - previous) / (edgeHz - previous), 0.0, 1.0))
            : 0.0f;
    if (tone) {
        tone.reset();
    } else {
        measureLineSync(m);
    }
}

// A line sync, of about its proper length and a clean tone, measures SNR and offset.
void Demodulator::State::measureLineSync(uint64_t m) {
    const uint64_t length = m - syncOnAt;
    if (length < static_cast<uint64_t>(lineSyncMin) ||
        length > static_cast<uint64_t>(lineSyncMax)) {
        return;
    }
    const uint64_t middle = syncOnAt + length / 2;
    const double clean = products.centred(middle, syncLength).clean();
    snrSyncs.push(snrFromCoherence(clean));
    snrDb = snrSyncs.median();
    const double measured = syncHz[middle] - kSyncHz;
    if (clean >= kTrackingCoherence && std::abs(measured - offsetHz) < kMaxOffsetHz) {
        offsetHz += kLineSyncTracking * (measured - offsetHz);
    }
}

// Only a confirmed start tone raises start, 10 ms after it began.
void Demodulator::State::raiseStart(uint64_t m) {
    if (sync && !start && tone && m + 1 >= syncOnAt + static_cast<uint64_t>(startHold)) {
        start = true;
    }
}

// Just after a sync the level comes from the first window clear of it, so that the line's first
// pixels are not pulled towards the sync tone.
float Demodulator::State::level(uint64_t m) {
    // The sync tone lies below black. A window across a sync's edge holds the sync tone and a
    // pixel's, which partly cancel, and in noise reads towards the channel's middle instead.
    if (sync) {
        return 0;
    }
    float levelNow = 0;
    pictureLevels(m, 1, &levelNow);
    return levelNow;
}

void Demodulator::State::pictureLevels(uint64_t m, size_t count, float* levels) {
    if (snrDb < kLongLevelBelowDb) {
        pictureLevels<true>(m, count, levels);
    } else {
        pictureLevels<false>(m, count, levels);
    }
}

template <bool kLong>
void Demodulator::State::pictureLevels(uint64_t m, size_t count, float* levels) {
    // Just after a sync the level comes from the first window clear of it: decisions before
    // that one all take its level.
    const uint64_t clear = syncOffAt + static_cast<uint64_t>(kLong ? longClear : shortClear);
    const size_t held = clear > m ? static_cast<size_t>(std::min<uint64_t>(clear - m, count)) : 0;
    const size_t own = std::min(held, count - 1);
    windowLevels<kLong>(std::max(m, clear), count - own, levels + own);
    std::fill_n(levels, own, levels[own]);
}

namespace {

float LevelOf(double hz) {
    return std::clamp(static_cast<float>((hz - kBlackHz) * (1 / kHzPerLevel)), 0.0f, 15.0f);
}

}  // namespace

template <bool kLong>
void Demodulator::State::windowLevels(uint64_t first, size_t count, float* levels) {
    if constexpr (kLong) {
        // The long windows' frequencies are worked out only here, where they are wanted.
        products.sums(first + static_cast<uint64_t>(longLength / 2), count, longLength,
                      longRe.data(), longIm.data());
        FastAtan2Many(longIm.data(), longRe.data(), longTurn.data(), (count + 3) / 4 * 4);
        for (size_t j = 0; j < count; ++j) {
            levels[j] = LevelOf(longTurn[j] * hzPerRadian + kCentreHz - offsetHz);
        }
    } else {
        for (size_t done = 0; done < count;) {
            const size_t n = std::min(count - done, shortHz.untilWrap(first + done));
            const float* const hz = &shortHz[first + done];
            for (size_t j = 0; j < n; ++j) {
                levels[done + j] = LevelOf(hz[j] - offsetHz);
            }
            done += n;
        }
    }
}

void Demodulator::State::emit(float levelNow, uint8_t* p) {
    const auto pack = [](bool syncOn, bool startOn, float levelValue) {
        return PackOutputs({static_cast<uint8_t>(syncOn ? 1 : 0),
                            static_cast<uint8_t>(startOn ? 1 : 0),
                            static_cast<uint8_t>(levelValue + 0.5f)});
    };
    const float* u = subPosition.data();
    const size_t n = pending.size();
    if (sync != lastSync) {
        // The sample the edge falls in is sync when most of its period is, and its level is the
        // mean over the period, which is what a reader at any moment in it is best told.
        const float halfPeriod = 0.5f / static_cast<float>(n);
        for (size_t k = 0; k < n; ++k) {
            const float share =
                std::clamp((u[k] + halfPeriod - crossing) / (2 * halfPeriod), 0.0f, 1.0f);
            const bool past = share >= 0.5f;
            p[k] = pack(past ? sync : lastSync, past ? start : lastStart,
                        lastLevel + (levelNow - lastLevel) * share);
        }
    } else {
        Ramp<0>(pack(sync, start, 0.0f), lastLevel, levelNow, u, n, p);
    }
    lastSync = sync;
    lastStart = start;
    lastLevel = levelNow;
}

void Demodulator::State::decide(uint64_t m, uint8_t* outputs) {
    takeStartTone(m);
    if (sync) {
        restartForTone(m);
        detectSyncOff(m);
    } else {
        detectSyncOn(m);
    }
    raiseStart(m);
    emit(level(m), outputs);
}

void Demodulator::State::decideRun(uint64_t m, size_t count, uint8_t* p) {
    const auto steps = static_cast<size_t>(decimation);
    for (size_t done = 0; done < count; ++done) {
        done += quietRun(m + done, count - done, p + done * steps);
        if (done < count) {
            decide(m + done, p + done * steps);
        }
    }
}

uint64_t Demodulator::State::toneNear() const {
    uint64_t near = UINT64_MAX;
    if (!startTones.empty()) {
        // takeStartTone acts once the tone has been found by m's lookahead and m is near it.
        const FoundTone& next = startTones.front();
        const auto since = [](uint64_t at, int by) {
            return at > static_cast<uint64_t>(by) ? at - static_cast<uint64_t>(by) : 0;
        };
        near = std::max(since(next.foundAt, lookahead), since(next.tone.begin, toneEdge));
    }
    if (tone) {
        // detectSyncOn starts the sync of a confirmed tone that it did not hear.
        near = std::min(near, tone->begin + static_cast<uint64_t>(toneEdge));
    }
    return near;
}

size_t Demodulator::State::quietRun(uint64_t m, size_t count, uint8_t* p) {
    // Outside a sync, and with the last step's edge placed, nothing but a sync's beginning or a
    // start tone changes what decide does: the same outputs as it, without its branches.
    if (sync || lastSync) {
        return 0;
    }
    const uint64_t near = toneNear();
    const size_t quiet = near > m ? static_cast<size_t>(std::min<uint64_t>(count, near - m)) : 0;
    // The rates of sound files and cards: 8, 11.025, 16, 22.05, 44.1 and 48 kHz.
    switch (decimation) {
        case 2:
            return quietRun<2>(m, quiet, p);
        case 3:
            return quietRun<3>(m, quiet, p);
        case 4:
            return quietRun<4>(m, quiet, p);
        case 6:
            return quietRun<6>(m, quiet, p);
        case 12:
            return quietRun<12>(m, quiet, p);
        case 13:
            return quietRun<13>(m, quiet, p);
        default:
            return quietRun<0>(m, quiet, p);
    }
}

template <size_t kSteps>
size_t Demodulator::State::quietRun(uint64_t m, size_t count, uint8_t* p) {
    // How many are quiet, then their levels, then the outputs: each loop on its own, the levels'
    // vectorised, none slowed by the stores of bytes, which could alias anything.
    size_t done = 0;
    while (done < count && !syncMayBegin(m + done)) {
        ++done;
    }
    // The level before the run, then the run's.
    float* const ramp = runLevels.data();
    if (done > 0) {
        ramp[0] = lastLevel;
        pictureLevels(m, done, ramp + 1);
        Ramps<kSteps>(ramp, done, subPosition.data(), static_cast<size_t>(decimation), p);
        lastLevel = ramp[done];
    }
    return done;
}

Demodulator::Demodulator(double sampleRate) {
    if (!(sampleRate >= kMinRate)) {
        throw std::invalid_argument("sample rate below 8000 Hz");
    }
    state_ = std::make_unique<State>(sampleRate);
}

Demodulator::~Demodulator() = default;

void Demodulator::process(const float* in, size_t count, uint8_t* out) {
    State& s = *state_;
    for (size_t done = 0; done < count;) {
        const size_t piece = std::min(count - done, s.blockInputs);
        s.block(in + done, piece, out + done);
        done += piece;
    }
}

size_t Demodulator::delaySamples() const {
    return state_->delay;
}
double Demodulator::tuningOffsetHz() const {
    return state_->offsetHz;
}
double Demodulator::snrDb() const {
    return state_->snrDb;
}

}  // namespace radio

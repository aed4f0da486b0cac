#include "radio/demodulator.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "radio/transmission.h"

namespace radio {
namespace {

using Sum = std::complex<double>;

struct Complex {
    float re = 0;
    float im = 0;
};

constexpr double kCentreHz = (kSyncHz + kWhiteHz) / 2;  // mixed down to 0 Hz
constexpr double kMinRate = 8000;
constexpr double kInternalRateFloor = 5000;  // higher rates are decimated to at least this
constexpr double kChannelPassHz = 900;       // half-width of the channel filter's pass band
constexpr double kChannelStopHz = 3000;

// The discriminator compares the phase across this lag. Long enough that noise, unlike a tone,
// has lost its correlation (no pull towards the band's middle at low SNR), short enough that the
// band's edges with ±200 Hz of tuning offset stay within ±180 degrees.
constexpr double kLagSeconds = 0.0006;
// Averaging windows of the lagged products: edges are placed with the short one; levels come
// from the short one at a good SNR and from the long one below kLongLevelBelowDb.
constexpr double kShortWindowSeconds = 0.0006;
constexpr double kLongWindowSeconds = 0.0015;
constexpr double kLongLevelBelowDb = 25;
constexpr double kSyncWindowSeconds = 0.0025;

constexpr double kSyncThresholdHz = 1350;
constexpr double kHysteresisHz = 10;
constexpr double kMaxOffsetHz = 200;
constexpr double kStartHoldSeconds = 0.010;
// A start must be one clean tone from 1 ms after sync came on to 1 ms before the 30 ms are over.
constexpr double kToneCheckFrom = 0.001;
constexpr double kToneCheckTo = 0.029;
constexpr float kToneCoherence = 0.6f;
// Line syncs: the squelch, and the cleaner ones that may correct the tuning offset.
constexpr float kSyncCoherence = 0.6f;
constexpr float kTrackingCoherence = 0.7f;
constexpr double kLineSyncTracking = 0.15;
constexpr double kSnrTracking = 0.1;
constexpr double kMaxCoherence = 0.999;  // SNR estimates stop at about 30 dB
constexpr double kLineSyncMinSeconds = 0.004;
constexpr double kLineSyncMaxSeconds = 0.006;
constexpr double kInitialSnrDb = 30;
constexpr double kSilencePower = 1e-8;  // mean power below about -80 dB of full scale
constexpr uint32_t kResumEvery = 4096;

// Four-quadrant arctangent to within 0.0015 rad, a fraction of a hertz here, at a fraction of
// std::atan2's cost.
inline float FastAtan2(float y, float x) {
    const float ax = std::abs(x);
    const float ay = std::abs(y);
    const float mx = std::max(ax, ay);
    if (mx == 0.0f) {
        return 0.0f;
    }
    const float a = std::min(ax, ay) / mx;
    float r = std::numbers::pi_v<float> / 4 * a - a * (a - 1) * (0.2447f + 0.0663f * a);
    if (ay > ax) {
        r = std::numbers::pi_v<float> / 2 - r;
    }
    if (x < 0) {
        r = std::numbers::pi_v<float> - r;
    }
    return y < 0 ? -r : r;
}

// Four floats at once: GCC and Clang turn arithmetic on it into SIMD instructions, which they do
// not do by themselves for a sum whose order would change.
using Float4 = float __attribute__((vector_size(16)));

inline Float4 Load4(const float* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Windowed sinc with a Blackman window, whose transition is about 5.5 / taps of the rate.
std::vector<float> LowPass(double rate, double passHz, double stopHz) {
    const int n = static_cast<int>(std::ceil(5.5 * rate / (stopHz - passHz))) | 1;
    const double cutoff = (passHz + stopHz) / 2 / rate;
    const int half = n / 2;
    std::vector<double> taps(static_cast<size_t>(n));
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const double k = i - half;
        const double sinc =
            k == 0 ? 2 * cutoff
                   : std::sin(2 * std::numbers::pi * cutoff * k) / (std::numbers::pi * k);
        const double phase = 2 * std::numbers::pi * i / (n - 1);
        const double window = 0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2 * phase);
        taps[static_cast<size_t>(i)] = sinc * window;
        sum += sinc * window;
    }
    std::vector<float> out;
    for (const double t : taps) {
        out.push_back(static_cast<float>(t / sum));
    }
    return out;
}

int Samples(double seconds, double rate) {
    return std::max(1, static_cast<int>(std::lround(seconds * rate)));
}

// Odd window lengths, so that a window has a centre sample.
int OddSamples(double seconds, double rate) {
    return Samples(seconds, rate) / 2 * 2 + 1;
}

// Mixes the band down to 0 Hz and low-passes it, keeping every decimation-th sample. Mixing and
// filtering are swapped: the real input goes through the low-pass shifted up to the band (complex
// taps), and only the outputs kept are mixed down, which is the same and half the work.
class ChannelFilter {
public:
    ChannelFilter(double rate, int decimation) : decimation_(decimation) {
        const std::vector<float> taps = LowPass(rate, kChannelPassHz, kChannelStopHz);
        delay_ = static_cast<double>(taps.size() - 1) / 2;
        for (const float t : taps) {
            noiseEnergy_ += static_cast<double>(t) * t;
        }
        // Zero taps in front, as the oldest, make the length a multiple of the lanes and leave
        // the delay as it was.
        const size_t n = (taps.size() + kLanes - 1) / kLanes * kLanes;
        const size_t pad = n - taps.size();
        tapsRe_.assign(n, 0.0f);
        tapsIm_.assign(n, 0.0f);
        const double w = 2 * std::numbers::pi * kCentreHz / rate;
        for (size_t k = 0; k < taps.size(); ++k) {
            // Tap k (oldest first) weighs the sample of age n - 1 - k.
            const double age = static_cast<double>(taps.size() - 1 - k);
            tapsRe_[pad + k] = static_cast<float>(taps[k] * std::cos(w * age));
            tapsIm_[pad + k] = static_cast<float>(taps[k] * std::sin(w * age));
        }
        history_.assign(n * 2, 0.0f);
        // The mixer's phase at the first output, input sample decimation - 1, and its step from
        // one output to the next.
        loRe_ = std::cos(-w * (decimation - 1));
        loIm_ = std::sin(-w * (decimation - 1));
        stepRe_ = std::cos(-w * decimation);
        stepIm_ = std::sin(-w * decimation);
    }

    // Samples by which the output lags the input.
    double delay() const { return delay_; }
    // The bandwidth that white noise passes with, as a fraction of the input rate.
    double noiseBandwidth() const { return noiseEnergy_; }

    // Takes one sample; true when an output is due, then in out.
    bool push(float sample, Complex& out) {
        const size_t n = tapsRe_.size();
        // Each sample is stored twice, so the last n samples always lie in one run.
        history_[at_] = history_[at_ + n] = sample;
        at_ = at_ + 1 == n ? 0 : at_ + 1;
        if (++phase_ < decimation_) {
            return false;
        }
        phase_ = 0;
        const float* x = &history_[at_];
        const float* hr = tapsRe_.data();
        const float* hi = tapsIm_.data();
        Float4 r0{}, r1{}, i0{}, i1{};
        for (size_t k = 0; k < n; k += kLanes) {
            const Float4 x0 = Load4(x + k);
            const Float4 x1 = Load4(x + k + 4);
            r0 += Load4(hr + k) * x0;
            r1 += Load4(hr + k + 4) * x1;
            i0 += Load4(hi + k) * x0;
            i1 += Load4(hi + k + 4) * x1;
        }
        const Float4 r = r0 + r1;
        const Float4 i = i0 + i1;
        const double fr = static_cast<double>(r[0] + r[1]) + static_cast<double>(r[2] + r[3]);
        const double fi = static_cast<double>(i[0] + i[1]) + static_cast<double>(i[2] + i[3]);
        // The newest sample's mixer phase turns the band down to 0 Hz.
        out = {static_cast<float>(fr * loRe_ - fi * loIm_),
               static_cast<float>(fr * loIm_ + fi * loRe_)};
        const double re = loRe_ * stepRe_ - loIm_ * stepIm_;
        loIm_ = loRe_ * stepIm_ + loIm_ * stepRe_;
        loRe_ = re;
        if (++sinceRenormalise_ == 1024) {
            sinceRenormalise_ = 0;
            const double norm = 1 / std::sqrt(loRe_ * loRe_ + loIm_ * loIm_);
            loRe_ *= norm;
            loIm_ *= norm;
        }
        return true;
    }

private:
    static constexpr size_t kLanes = 8;  // two vectors of four a step
    std::vector<float> tapsRe_;
    std::vector<float> tapsIm_;
    std::vector<float> history_;
    double delay_ = 0;
    double noiseEnergy_ = 0;
    size_t at_ = 0;
    int phase_ = 0;
    int decimation_;
    double loRe_ = 1;
    double loIm_ = 0;
    double stepRe_ = 1;
    double stepIm_ = 0;
    uint32_t sinceRenormalise_ = 0;
};

// Ring buffers indexed by the internal sample number.
template <typename T>
class Ring {
public:
    Ring(size_t size, T fill) : mask_(size - 1), items_(size, fill) {}
    T& operator[](uint64_t i) { return items_[static_cast<size_t>(i) & mask_]; }
    const T& operator[](uint64_t i) const { return items_[static_cast<size_t>(i) & mask_]; }

private:
    size_t mask_;
    std::vector<T> items_;
};

size_t PowerOfTwoAbove(double samples) {
    size_t size = 1;
    while (static_cast<double>(size) < samples) {
        size <<= 1;
    }
    return size;
}

}  // namespace

struct Demodulator::State {
    // A window of lagged products: their sum, and how much of the window's power is one steady
    // tone (near 1 for a tone, near 0 for noise, whose products across the lag do not add up;
    // 0 for silence).
    struct Window {
        Sum sum;
        double clean = 0;
    };

    explicit State(double sampleRate);
    Window window(uint64_t centre, int length) const;
    void analyse(Complex y);
    void decide(uint64_t m);
    void resum();
    float hz(const Sum& s) const {
        return static_cast<float>(
            kCentreHz +
            FastAtan2(static_cast<float>(s.imag()), static_cast<float>(s.real())) * hzPerRadian);
    }

    int decimation;
    double rate;  // after decimation
    ChannelFilter channel;
    double hzPerRadian;
    double snrPerChannelSnr;  // from the channel's signal-to-noise ratio to that in 3 kHz
    int lag;
    int shortLength, longLength, syncLength, toneLength;
    // Decisions this far after a sync ends are the first whose level window holds no sync tone.
    int shortClear, longClear;
    int lookahead;  // decisions lag the newest analysed sample by this much
    int startHold;
    int lineSyncMin, lineSyncMax;
    size_t delay;

    // Analysis: the newest sample is head - 1.
    uint64_t head = 0;
    size_t ringSize;
    Ring<Complex> y, lagged;  // y, and y[n] times the conjugate of y[n - lag]
    Ring<float> power;
    // Frequencies and coherence of windows, stored by the window's centre sample.
    Ring<float> shortHz, syncHz;
    Ring<Complex> longSums;  // turned into a frequency only where the level needs it
    Sum shortSum, longSum, syncSum;
    uint32_t sinceResum = 0;

    // Decisions.
    bool sync = false, start = false, verified = false;
    uint64_t syncOnAt = 0;
    uint64_t syncOffAt = 0;
    double offsetHz = 0;
    double snrDb = kInitialSnrDb;
    // The outputs for the input samples from decision m - 1 to decision m, made at m: levels
    // interpolated between the two, a sync edge where the short window crossed its threshold.
    // Decisions come at 5 to 8 kHz, and a line that starts a sample late is a column off.
    std::vector<uint8_t> pending;
    // The middle of each of those samples' periods (a reader holds an output until the next), as
    // a fraction of the step from m - 1 to m.
    std::vector<float> subPosition;
    size_t nextPending = 0;
    float lastLevel = 0;
    bool lastSync = false, lastStart = false;
    float crossing = 0;  // of a sync edge decided at m, as a fraction of the step from m - 1
};

Demodulator::State::State(double sampleRate)
    : decimation(std::max(1, static_cast<int>(sampleRate / kInternalRateFloor))),
      rate(sampleRate / decimation),
      channel(sampleRate, decimation),
      lag(Samples(kLagSeconds, rate)),
      shortLength(OddSamples(kShortWindowSeconds, rate)),
      longLength(OddSamples(kLongWindowSeconds, rate)),
      syncLength(OddSamples(kSyncWindowSeconds, rate)),
      toneLength(Samples(kToneCheckTo - kToneCheckFrom, rate)),
      startHold(Samples(kStartHoldSeconds, rate)),
      lineSyncMin(Samples(kLineSyncMinSeconds, rate)),
      lineSyncMax(Samples(kLineSyncMaxSeconds, rate)),
      ringSize(PowerOfTwoAbove(0.1 * rate)),
      y(ringSize, {}),
      lagged(ringSize, {}),
      power(ringSize, 0.0f),
      // Before the first samples the windows read as the band's middle: neither sync nor edge.
      shortHz(ringSize, static_cast<float>(kCentreHz)),
      syncHz(ringSize, static_cast<float>(kCentreHz)),
      longSums(ringSize, {1.0f, 0.0f}) {
    hzPerRadian = rate / (2 * std::numbers::pi * lag);
    shortClear = static_cast<int>(std::ceil(shortLength / 2 + lag / 2.0));
    longClear = static_cast<int>(std::ceil(longLength / 2 + lag / 2.0));
    snrPerChannelSnr = channel.noiseBandwidth() * sampleRate / 3000.0;
    // A decision at m looks at the sync window beside m + syncLength / 2 and at the short window
    // beyond m + shortLength, and, 10 ms into a start tone, at the tone to its 29th millisecond.
    const int toneEndAfterHold = Samples(kToneCheckTo - kStartHoldSeconds, rate);
    lookahead = std::max({toneEndAfterHold, syncLength, 2 * shortLength}) + 1;
    // Output for input sample n: the decision on the internal sample made lookahead samples
    // after it; that sample stands for the middle of its lag, filtered.
    // ... and the input samples output with decision m stand for the step to m from m - 1.
    const double exact = (lookahead + lag / 2.0 + 1) * decimation + channel.delay();
    delay = static_cast<size_t>(std::lround(exact));
    const double residual = static_cast<double>(delay) - exact;
    pending.assign(static_cast<size_t>(decimation), 0);
    for (int k = 0; k < decimation; ++k) {
        subPosition.push_back(static_cast<float>((k + 0.5 - residual) / decimation));
    }
}

void Demodulator::State::analyse(Complex in) {
    const uint64_t h = head;
    const Complex past = y[h - static_cast<uint64_t>(lag)];
    y[h] = in;
    const Complex d{in.re * past.re + in.im * past.im, in.im * past.re - in.re * past.im};
    lagged[h] = d;
    power[h] = in.re * in.re + in.im * in.im;

    // Each window ends at h; what leaves it is the sample one length back (zero before the
    // stream began, as the rings start out).
    const auto slide = [&](Sum& sum, int length) {
        const Complex out = lagged[h - static_cast<uint64_t>(length)];
        sum += Sum(static_cast<double>(d.re) - out.re, static_cast<double>(d.im) - out.im);
    };
    slide(shortSum, shortLength);
    slide(longSum, longLength);
    slide(syncSum, syncLength);
    if (++sinceResum == kResumEvery) {
        sinceResum = 0;
        resum();
    }
    shortHz[h - static_cast<uint64_t>(shortLength / 2)] = hz(shortSum);
    longSums[h - static_cast<uint64_t>(longLength / 2)] = {static_cast<float>(longSum.real()),
                                                           static_cast<float>(longSum.imag())};
    const uint64_t syncCentre = h - static_cast<uint64_t>(syncLength / 2);
    syncHz[syncCentre] = hz(syncSum);
    ++head;
    if (head > static_cast<uint64_t>(lookahead)) {
        decide(head - 1 - static_cast<uint64_t>(lookahead));
    }
}

Demodulator::State::Window Demodulator::State::window(uint64_t centre, int length) const {
    Window w;
    double p = 0;
    const uint64_t last = centre + static_cast<uint64_t>(length / 2);
    for (uint64_t i = last + 1 - static_cast<uint64_t>(length); i <= last; ++i) {
        w.sum += Sum(lagged[i].re, lagged[i].im);
        p += power[i];
    }
    w.clean = p > kSilencePower * length ? std::abs(w.sum) / p : 0.0;
    return w;
}

// Running sums drift by rounding; they start afresh from the rings now and then.
void Demodulator::State::resum() {
    const uint64_t h = head;
    const auto sum = [&](int length) {
        Sum s;
        for (uint64_t i = 0; i < static_cast<uint64_t>(length); ++i) {
            const Complex v = lagged[h - i];
            s += Sum(v.re, v.im);
        }
        return s;
    };
    shortSum = sum(shortLength);
    longSum = sum(longLength);
    syncSum = sum(syncLength);
}

void Demodulator::State::decide(uint64_t m) {
    const auto corrected = [&](const Ring<float>& ring, uint64_t i) { return ring[i] - offsetHz; };
    const auto pixelHz = [&](uint64_t i) {
        return std::clamp(corrected(shortHz, i), kBlackHz, kWhiteHz);
    };
    const double edgeHz = corrected(shortHz, m);
    const uint64_t ahead = m + static_cast<uint64_t>(syncLength / 2);
    const double aheadHz = corrected(syncHz, ahead);
    const auto beside = static_cast<uint64_t>(shortLength);
    if (!sync) {
        // The sync window looking into the sync confirms it, and the squelch that it is a tone;
        // the short window places the edge where it crosses halfway between the last pixel and
        // the sync tone, so that the edge does not move with that pixel's level.
        const auto before = [&] { return m >= beside ? pixelHz(m - beside) : kBlackHz; };
        if (aheadHz < kSyncThresholdHz && edgeHz < (before() + kSyncHz) / 2 - kHysteresisHz &&
            window(ahead, syncLength).clean >= kSyncCoherence) {
            sync = true;
            verified = false;
            syncOnAt = m;
            const double threshold = (before() + kSyncHz) / 2;
            const double previous = corrected(shortHz, m - 1);
            crossing = static_cast<float>(
                std::clamp((previous - threshold) / (previous - edgeHz), 0.0, 1.0));
        }
    } else if (edgeHz > (pixelHz(m + beside) + kSyncHz) / 2 + kHysteresisHz &&
               aheadHz > kSyncThresholdHz) {
        sync = false;
        start = false;
        syncOffAt = m;
        const double threshold = (pixelHz(m + beside) + kSyncHz) / 2;
        const double previous = corrected(shortHz, m - 1);
        crossing =
            static_cast<float>(std::clamp((threshold - previous) / (edgeHz - previous), 0.0, 1.0));
        // A line sync, of about its proper length and a clean tone, measures SNR and offset.
        const uint64_t length = m - syncOnAt;
        const uint64_t middle = syncOnAt + length / 2;
        const double clean = window(middle, syncLength).clean;
        if (!verified && length >= static_cast<uint64_t>(lineSyncMin) &&
            length <= static_cast<uint64_t>(lineSyncMax)) {
            const double c = std::clamp(clean, 1e-3, kMaxCoherence);
            snrDb += kSnrTracking * (10 * std::log10(c / (1 - c) * snrPerChannelSnr) - snrDb);
            const double measured = syncHz[middle] - kSyncHz;
            if (clean >= kTrackingCoherence && std::abs(measured) < kMaxOffsetHz) {
                offsetHz += kLineSyncTracking * (measured - offsetHz);
            }
        }
    }
    if (sync && !start && m - syncOnAt + 1 == static_cast<uint64_t>(startHold)) {
        // Squelch: the start tone must be one clean tone over its whole length. The tone window
        // ends at the newest sample, 19 ms ahead of m.
        const Window tone = window(head - 1 - static_cast<uint64_t>(toneLength / 2), toneLength);
        const double clean = tone.clean;
        const double toneOffset =
            FastAtan2(static_cast<float>(tone.sum.imag()), static_cast<float>(tone.sum.real())) *
                hzPerRadian +
            kCentreHz - kSyncHz;
        if (clean >= kToneCoherence && std::abs(toneOffset) < kMaxOffsetHz) {
            verified = true;
            start = true;
            offsetHz = toneOffset;
            const double c = std::min(clean, kMaxCoherence);
            snrDb = 10 * std::log10(c / (1 - c) * snrPerChannelSnr);
        }
    }
    // Just after a sync the level comes from the first window clear of it, so that the line's
    // first pixels are not pulled towards the sync tone.
    const bool useLong = snrDb < kLongLevelBelowDb;
    uint64_t at = m;
    if (!sync) {
        const uint64_t clear = syncOffAt + static_cast<uint64_t>(useLong ? longClear : shortClear);
        at = std::max(at, clear);
    }
    const double levelHz =
        useLong ? FastAtan2(longSums[at].im, longSums[at].re) * hzPerRadian + kCentreHz - offsetHz
                : corrected(shortHz, at);
    const float level =
        std::clamp(static_cast<float>((levelHz - kBlackHz) * (1 / kHzPerLevel)), 0.0f, 15.0f);
    const auto pack = [](bool syncOn, bool startOn, float levelValue) {
        return PackOutputs({static_cast<uint8_t>(syncOn ? 1 : 0),
                            static_cast<uint8_t>(startOn ? 1 : 0),
                            static_cast<uint8_t>(levelValue + 0.5f)});
    };
    uint8_t* p = pending.data();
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
                        lastLevel + (level - lastLevel) * share);
        }
    } else {
        for (size_t k = 0; k < n; ++k) {
            p[k] = pack(sync, start, lastLevel + (level - lastLevel) * u[k]);
        }
    }
    lastSync = sync;
    lastStart = start;
    lastLevel = level;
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
    Complex y;
    // Kept here rather than in the state, which the stores to out might alias.
    const uint8_t* pending = s.pending.data();
    size_t next = s.nextPending;
    for (size_t i = 0; i < count; ++i) {
        if (s.channel.push(in[i], y)) {
            s.analyse(y);
            next = 0;
        }
        // A decision comes every decimation samples, the first after decimation - 1 of them.
        out[i] = pending[next++];
    }
    s.nextPending = next;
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

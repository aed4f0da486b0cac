#pragma once
// Encode, disturb, demodulate, capture: the pieces that round-trip tests and benchmarks share.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "capture_mimic.h"
#include "mode/mode_table.h"
#include "radio/demodulator.h"
#include "radio/encoder.h"
#include "radio/test_picture.h"
#include "radio/transmission.h"

namespace testing_support {

using namespace radio;

// Soft colour gradients with no sharp edge, like a photograph; the test picture's stripes and
// steps are finer than a receiver sampling once a pixel can show.
inline RgbPicture DrawSmoothPicture(int width, int height) {
    RgbPicture pic(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width;
            const double v = static_cast<double>(y) / height;
            for (int c = 0; c < 3; ++c) {
                const double a = std::sin(2 * std::numbers::pi * (1.5 * u + 0.7 * v + c / 3.0));
                const double b = std::cos(2 * std::numbers::pi * (0.8 * v - 0.3 * u + c / 5.0));
                pic.pixel(x, y)[c] = static_cast<uint8_t>(127.5 + 127.4 * a * b);
            }
        }
    }
    return pic;
}

// The first sent lines of a picture, for tests that need the mode's timing but not its length.
inline Transmission FirstLines(const RgbPicture& picture, int mode, int lines) {
    std::vector<uint8_t> levels = LevelsForMode(picture, mode);
    levels.resize(static_cast<size_t>(lines) *
                  kModeTable[static_cast<size_t>(mode)].samplesPerLine);
    return Transmission(mode, std::move(levels));
}

inline Transmission SmoothTransmission(int mode, int lines) {
    const ModeEntry& e = kModeTable[static_cast<size_t>(mode)];
    return FirstLines(DrawSmoothPicture(e.samplesPerLine, e.pictureLines), mode, lines);
}

// How far the demodulator's outputs lag its input at a rate.
inline double DemodulatorDelaySeconds(double rate) {
    return static_cast<double>(Demodulator(rate).delaySamples()) / rate;
}

struct Channel {
    double snrDb = 200;    // signal to noise in a 3 kHz band
    double offsetHz = 0;   // tuning offset
    double rateError = 0;  // the sender's clock runs this much fast
    unsigned seed = 1;
    double blackLeadInSeconds = 0;  // a black tone before the start tone, as some senders send
    double carrierHz = 0;           // a steady carrier beside the signal, from the receiver's side
    double carrierDb = -6;          // its power against the signal's
    double carrierLeadInSeconds = 0;  // heard alone (with the noise) for this long before all else
    double echoSeconds = 0;           // a second path this much later
    double echoDb = -6;               // at this power against the first
};

inline constexpr double kLeadInSeconds = 0.2;
inline constexpr double kTailSeconds = 0.3;

// Shifts every frequency by hz: the signal times cos minus its Hilbert transform times sin.
inline void ShiftFrequency(std::vector<float>& s, double hz, double rate) {
    constexpr int kTaps = 63;
    std::vector<double> h(kTaps, 0.0);
    for (int i = 0; i < kTaps; ++i) {
        const int k = i - kTaps / 2;
        if (k % 2 != 0) {
            const double window = 0.54 - 0.46 * std::cos(2 * std::numbers::pi * i / (kTaps - 1));
            h[static_cast<size_t>(i)] = 2.0 / (std::numbers::pi * k) * window;
        }
    }
    std::vector<float> out(s.size());
    for (size_t n = 0; n < s.size(); ++n) {
        double q = 0;
        for (int i = 0; i < kTaps; ++i) {
            const auto j = static_cast<long>(n) - (i - kTaps / 2);
            if (j >= 0 && j < static_cast<long>(s.size())) {
                q += h[static_cast<size_t>(i)] * s[static_cast<size_t>(j)];
            }
        }
        const double w = 2 * std::numbers::pi * hz * static_cast<double>(n) / rate;
        out[n] = static_cast<float>(s[n] * std::cos(w) - q * std::sin(w));
    }
    s = std::move(out);
}

// The transmission as a receiver at `rate` hears it: after a short silence, through the channel.
inline std::vector<float> Receive(const Transmission& tx, double rate, const Channel& channel) {
    const double senderRate = rate * (1 + channel.rateError);
    const auto black = static_cast<size_t>(channel.blackLeadInSeconds * senderRate);
    std::vector<float> s(static_cast<size_t>(channel.carrierLeadInSeconds * rate) +
                             static_cast<size_t>(kLeadInSeconds * senderRate) - black,
                         0.0f);
    for (size_t n = 0; n < black; ++n) {
        // Ends where the start tone begins, both at phase 0 there.
        const double t = static_cast<double>(n) - static_cast<double>(black);
        s.push_back(kEncoderAmplitude *
                    static_cast<float>(std::sin(2 * std::numbers::pi * kBlackHz * t / senderRate)));
    }
    const std::vector<float> body = Modulate(tx, senderRate);
    s.insert(s.end(), body.begin(), body.end());
    s.resize(s.size() + static_cast<size_t>(kTailSeconds * senderRate), 0.0f);
    if (channel.echoSeconds > 0) {
        const auto lag = static_cast<size_t>(std::lround(channel.echoSeconds * rate));
        const auto gain = static_cast<float>(std::pow(10.0, channel.echoDb / 20));
        for (size_t n = s.size(); n-- > lag;) {
            s[n] += gain * s[n - lag];
        }
    }
    if (channel.offsetHz != 0) {
        ShiftFrequency(s, channel.offsetHz, rate);
    }
    if (channel.carrierHz > 0) {
        const double amplitude = kEncoderAmplitude * std::pow(10.0, channel.carrierDb / 20);
        for (size_t n = 0; n < s.size(); ++n) {
            s[n] +=
                static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * channel.carrierHz *
                                                        static_cast<double>(n) / rate));
        }
    }
    if (channel.snrDb < 200) {
        // White noise over the whole band, scaled so that 3 kHz of it has the given ratio.
        const double signalPower = kEncoderAmplitude * kEncoderAmplitude / 2;
        const double in3k = signalPower / std::pow(10.0, channel.snrDb / 10);
        std::mt19937 rng(channel.seed);
        std::normal_distribution<double> noise(0.0, std::sqrt(in3k * rate / 2 / 3000));
        for (float& v : s) {
            v = static_cast<float>(v + noise(rng));
        }
    }
    return s;
}

// Demodulator outputs, read at a source time the way an audio source maps it to a sample.
class OutputsSource : public SignalSource {
public:
    OutputsSource(std::vector<uint8_t> outputs, double rate)
        : outputs_(std::move(outputs)), rate_(rate) {}
    DemodulatorOutputs outputsAt(pc::MachineTime t) override {
        const auto n = static_cast<size_t>(static_cast<double>(t) * rate_ / pc::kTimerInputHz);
        return n < outputs_.size() ? UnpackOutputs(outputs_[n]) : DemodulatorOutputs{};
    }
    std::optional<pc::MachineTime> endTime() const override {
        return pc::machineTimeFromSeconds(static_cast<double>(outputs_.size()) / rate_);
    }

private:
    std::vector<uint8_t> outputs_;
    double rate_;
};

// What an ideal demodulator delivers for the same reception: the transmission after the lead-in
// and the demodulator's delay, stretched as the sender's clock stretched it.
class ReferenceSource : public SignalSource {
public:
    ReferenceSource(const Transmission& tx, double delaySeconds, double rateError)
        : tx_(tx), delay_(delaySeconds), stretch_(1 + rateError) {}
    DemodulatorOutputs outputsAt(pc::MachineTime t) override {
        const double sent = (pc::secondsFromMachineTime(t) - delay_) / stretch_ - kLeadInSeconds;
        if (sent < 0) {
            return {};
        }
        return tx_.outputsAt(
            static_cast<SendTime>(sent * static_cast<double>(kSendUnitsPerSecond)));
    }
    std::optional<pc::MachineTime> endTime() const override { return std::nullopt; }

private:
    const Transmission& tx_;
    double delay_;
    double stretch_;
};

// What an ideal demodulator delivers for a reception as Receive makes it, one capture tick a
// line of a line script, for as long as the reception lasts.
inline std::string IdealLineScript(const Transmission& tx) {
    std::string script;
    const double end =
        kLeadInSeconds + static_cast<double>(tx.duration()) / kSendUnitsPerSecond + kTailSeconds;
    for (uint64_t tick = 0; pc::secondsFromMachineTime(tick * kCaptureTickCycles) < end; ++tick) {
        const double sent = pc::secondsFromMachineTime(tick * kCaptureTickCycles) - kLeadInSeconds;
        const DemodulatorOutputs out =
            sent < 0 ? DemodulatorOutputs{}
                     : tx.outputsAt(static_cast<SendTime>(sent * kSendUnitsPerSecond));
        script += "1 " + std::to_string(out.sync) + ' ' + std::to_string(out.start) + ' ' +
                  std::to_string(out.level) + '\n';
    }
    return script;
}

struct RoundTrip {
    CaptureResult received;
    CaptureResult reference;
    double rmsError = 0;  // levels, over every sample of every sent line
    double psnrDb = 0;
    double offsetHz = 0;
    double snrDb = 0;
};

inline RoundTrip RunRoundTrip(const Transmission& tx, double rate, const Channel& channel) {
    std::vector<float> audio = Receive(tx, rate, channel);
    Demodulator demodulator(rate);
    // Silence after the end flushes the demodulator's delay, as a sound source does.
    audio.resize(audio.size() + demodulator.delaySamples(), 0.0f);
    std::vector<uint8_t> outputs(audio.size());
    demodulator.process(audio.data(), audio.size(), outputs.data());
    OutputsSource received(std::move(outputs), rate);
    ReferenceSource reference(tx,
                              static_cast<double>(demodulator.delaySamples()) / rate +
                                  std::floor(channel.carrierLeadInSeconds * rate) / rate,
                              channel.rateError);
    const uint64_t ticks = *received.endTime() / kCaptureTickCycles;
    RoundTrip r;
    r.received = Capture(received, tx.mode(), ticks);
    r.reference = Capture(reference, tx.mode(), ticks);
    r.offsetHz = demodulator.tuningOffsetHz();
    r.snrDb = demodulator.snrDb();
    double squares = 0;
    size_t count = 0;
    for (int line = 0; line < tx.sentLines(); ++line) {
        for (int pos = 0; pos <= tx.samplesPerLine(); ++pos) {
            const double e = r.received.lines[static_cast<size_t>(line)][static_cast<size_t>(pos)] -
                             r.reference.lines[static_cast<size_t>(line)][static_cast<size_t>(pos)];
            squares += e * e;
            ++count;
        }
    }
    const double mse = squares / static_cast<double>(count);
    r.rmsError = std::sqrt(mse);
    r.psnrDb = 10 * std::log10(15.0 * 15.0 / std::max(mse, 1e-12));
    return r;
}

}  // namespace testing_support

// The radio side: encoder and demodulator speed, and picture quality against noise.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "radio/demodulator.h"
#include "radio/demodulator_carrier.h"
#include "radio/demodulator_channel.h"
#include "radio/demodulator_echo.h"
#include "radio/encoder.h"
#include "radio/round_trip.h"
#include "radio/test_picture.h"
#include "radio/tone_jumps.h"

namespace {

using radio::Transmission;

constexpr int kModeX = 5;
constexpr double kRate = radio::kDefaultAudioRate;

const Transmission& ModeXPicture() {
    static const Transmission tx = radio::TestPictureTransmission(kModeX);
    return tx;
}

void SetRealTimeFactor(benchmark::State& state, double audioSeconds) {
    state.counters["x_real_time"] = benchmark::Counter(
        audioSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// 96 s of mode X at 11,025 Hz.
void BM_EncoderModeX(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(radio::Modulate(ModeXPicture(), kRate));
    }
    SetRealTimeFactor(state,
                      static_cast<double>(ModeXPicture().duration()) / radio::kSendUnitsPerSecond);
}
BENCHMARK(BM_EncoderModeX)->Unit(benchmark::kMillisecond);

// At the sample rate given (the argument, Hz); s_per_sample is the demodulator's cost per input
// sample.
void BM_DemodulatorModeX(benchmark::State& state) {
    const auto rate = static_cast<double>(state.range(0));
    const std::vector<float> audio = radio::Modulate(ModeXPicture(), rate);
    std::vector<uint8_t> out(audio.size());
    for (auto _ : state) {
        radio::Demodulator demodulator(rate);
        demodulator.process(audio.data(), audio.size(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    SetRealTimeFactor(state, static_cast<double>(audio.size()) / rate);
    state.counters["s_per_sample"] = benchmark::Counter(
        static_cast<double>(audio.size()) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DemodulatorModeX)
    ->Arg(8000)
    ->Arg(11025)
    ->Arg(22050)
    ->Arg(44100)
    ->Arg(48000)
    ->Unit(benchmark::kMillisecond);

// Ten seconds of a baseband FM signal at the channel's rate for 11,025 Hz, whose tone jumps every
// few milliseconds.
constexpr double kChannelRate = kRate / 3;

std::vector<std::complex<float>> BasebandJumps() {
    return testing_support::ToneJumps(10, kChannelRate, 1);
}

// One canceller through the whole signal, out of line so that a profile shows the stage's own
// cost apart from the signal's making. The outputs are stored, not summed: a sum's chain from
// sample to sample would cost as much as a stage that has nothing to do.
// The signal is taken in the demodulator's blocks of 64 channel samples.
template <typename Canceller>
[[gnu::noinline]] void Cancel(const std::vector<std::complex<float>>& y,
                              std::vector<radio::Complex>& out) {
    Canceller canceller(kChannelRate);
    for (size_t n = 0; n < y.size(); ++n) {
        out[n] = {y[n].real(), y[n].imag()};
    }
    for (size_t n = 0; n < out.size(); n += 64) {
        canceller.cancel(&out[n], std::min<size_t>(64, out.size() - n));
    }
}

// s_per_sample is per channel sample; a third of it is the cost per input sample.
template <typename Canceller>
void TimeCanceller(benchmark::State& state, const std::vector<std::complex<float>>& y) {
    std::vector<radio::Complex> out(y.size());
    for (auto _ : state) {
        Cancel<Canceller>(y, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["s_per_sample"] =
        benchmark::Counter(static_cast<double>(y.size()) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The echo canceller alone: without an echo (the argument 0: the search skips every block, whose
// envelope holds steady), with one of 5 ms at -6 dB (1: the canceller runs, and the search on
// every block) and in noise 17 dB below the signal, without an echo (2: the search on every
// block, as in most recordings).
void BM_EchoCanceller(benchmark::State& state) {
    std::vector<std::complex<float>> y = BasebandJumps();
    if (state.range(0) == 1) {
        const auto delay = static_cast<size_t>(0.005 * kChannelRate);
        for (size_t n = y.size(); n-- > delay;) {
            y[n] += 0.5f * y[n - delay];
        }
    }
    if (state.range(0) == 2) {
        std::mt19937 rng(2);
        std::normal_distribution<float> noise(0.0f, 0.1f);
        for (std::complex<float>& v : y) {
            v += std::complex<float>(noise(rng), noise(rng));
        }
    }
    TimeCanceller<radio::EchoCanceller>(state, y);
}
BENCHMARK(BM_EchoCanceller)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The carrier canceller alone: without a carrier (the argument 0: only the search runs) and with
// one at -6 dB, 300 Hz above the band's centre (1: the canceller too).
void BM_CarrierCanceller(benchmark::State& state) {
    std::vector<std::complex<float>> y = BasebandJumps();
    if (state.range(0) == 1) {
        const double turn = 2 * std::numbers::pi * 300 / kChannelRate;
        for (size_t n = 0; n < y.size(); ++n) {
            y[n] += std::polar(0.5f, static_cast<float>(turn * static_cast<double>(n)));
        }
    }
    TimeCanceller<radio::CarrierCanceller>(state, y);
}
BENCHMARK(BM_CarrierCanceller)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Received levels against the sent ones, as PSNR in dB, for a signal-to-noise ratio in a 3 kHz
// band (the argument, dB): the smooth picture in modes L, H and C, and the test picture in mode
// L, whose stripes one pixel wide no receiver sampling once a pixel can show. "started" is 1
// when the demodulator raised start for the picture; the capture then follows the demodulator.
void BM_DemodulatorPsnrVsSnr(benchmark::State& state) {
    const testing_support::Channel channel{.snrDb = static_cast<double>(state.range(0))};
    struct Picture {
        const char* name;
        Transmission tx;
    };
    const Picture pictures[] = {
        {"psnr_smooth_L", testing_support::SmoothTransmission(0, 128)},
        {"psnr_smooth_H", testing_support::SmoothTransmission(2, 256)},
        {"psnr_smooth_C", testing_support::SmoothTransmission(3, 384)},
        {"psnr_test_L", radio::TestPictureTransmission(0)},
    };
    for (auto _ : state) {
        double started = 1;
        for (const Picture& p : pictures) {
            const testing_support::RoundTrip r =
                testing_support::RunRoundTrip(p.tx, kRate, channel);
            state.counters[p.name] = r.psnrDb;
            started = r.received.starts == 1 ? started : 0;
            state.counters["snr_estimate"] = r.snrDb;
        }
        state.counters["started"] = started;
    }
}
BENCHMARK(BM_DemodulatorPsnrVsSnr)
    ->DenseRange(0, 30, 5)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

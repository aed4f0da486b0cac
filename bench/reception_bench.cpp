// Reception on a real channel: how often a picture starts against SNR, false starts on speech and
// other sounds per hour, and the picture quality across tuning offsets, beside a steady carrier
// and through an echo. Each figure has its goal printed beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "radio/audio_file_source.h"
#include "radio/demodulator.h"
#include "radio/round_trip.h"

namespace {

using testing_support::Channel;
using testing_support::RunRoundTrip;

constexpr double kRate = radio::kDefaultAudioRate;
constexpr int kModeL = 0;
constexpr int kModeC = 3;
constexpr int kTrials = 20;

// Pictures started by the demodulator's outputs, counted as rising edges of start.
int StartsIn(const std::vector<float>& audio, double rate) {
    radio::Demodulator demodulator(rate);
    std::vector<uint8_t> out(audio.size());
    demodulator.process(audio.data(), audio.size(), out.data());
    int starts = 0;
    bool last = false;
    for (const uint8_t o : out) {
        const bool start = radio::UnpackOutputs(o).start != 0;
        starts += start && !last ? 1 : 0;
        last = start;
    }
    return starts;
}

// Pictures started in 20 receptions at an SNR (the argument, dB), each with its own noise; and
// starts on the same noise with no picture at all.
void BM_StartsVsSnr(benchmark::State& state) {
    const double snr = static_cast<double>(state.range(0));
    const radio::Transmission tx = testing_support::SmoothTransmission(kModeL, 16);
    for (auto _ : state) {
        int started = 0;
        for (unsigned seed = 1; seed <= kTrials; ++seed) {
            const auto r = RunRoundTrip(tx, kRate, {.snrDb = snr, .seed = seed});
            const bool onTime = r.received.starts == 1 &&
                                std::abs(static_cast<double>(r.received.lastStartTick) -
                                         static_cast<double>(r.reference.lastStartTick)) <= 2;
            started += onTime ? 1 : 0;
        }
        state.counters["started_of_20"] = started;
        state.counters["goal_at_3dB"] = 19;
        state.counters["goal_at_1dB"] = 10;
    }
}
BENCHMARK(BM_StartsVsSnr)->DenseRange(0, 10, 1)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StartsOnNoiseAlone(benchmark::State& state) {
    for (auto _ : state) {
        std::mt19937 rng(11);
        std::normal_distribution<float> noise(0.0f, 0.3f);
        std::vector<float> audio(static_cast<size_t>(600 * kRate));
        for (float& v : audio) {
            v = noise(rng);
        }
        state.counters["starts_in_10_minutes"] = StartsIn(audio, kRate);
        state.counters["goal"] = 0;
    }
}
BENCHMARK(BM_StartsOnNoiseAlone)->Iterations(1)->Unit(benchmark::kMillisecond);

// An hour of synthetic speech in several voices, rates and pitches, from random syllables; empty
// when the speech synthesiser is not installed.
std::vector<float> Speech(double* rate) {
    static const char* const kSyllables[] = {
        "ka",  "lo",  "mi",  "ren", "sta", "ba",  "dun", "fel",  "gri", "hos", "jus",  "ku",
        "ler", "mon", "nas", "pi",  "qua", "ros", "sel", "tor",  "ul",  "vin", "wes",  "zo",
        "an",  "ber", "cho", "dei", "ei",  "fra", "gut", "heim", "ich", "ja",  "kein", "lauf"};
    static const char* const kVoices[] = {"en", "de", "fr", "es", "it", "nl"};
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("sstv-speech-" + std::to_string(::getpid()));
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::mt19937 rng(5);
    std::vector<float> all;
    for (int chunk = 0; chunk < 12 && all.size() < static_cast<size_t>(3600 * 22050); ++chunk) {
        std::string text;
        for (int word = 0; word < 800; ++word) {
            for (unsigned s = 0; s < 1 + rng() % 3; ++s) {
                text += kSyllables[rng() % std::size(kSyllables)];
            }
            text += word % 11 == 10 ? ". " : " ";
        }
        const std::filesystem::path wav = dir / ("chunk" + std::to_string(chunk) + ".wav");
        const std::string command = "espeak-ng -w '" + wav.string() + "' -v " +
                                    kVoices[chunk % std::size(kVoices)] + " -s " +
                                    std::to_string(130 + rng() % 70) + " -p " +
                                    std::to_string(20 + rng() % 60) + " '" + text + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0) {
            break;
        }
        const auto input = radio::OpenSoundFile(wav.string());
        *rate = input->sampleRate();
        std::vector<float> block(65536);
        for (size_t got; (got = input->read(block.data(), block.size())) > 0;) {
            all.insert(all.end(), block.begin(), block.begin() + static_cast<long>(got));
        }
    }
    std::filesystem::remove_all(dir, ec);
    return all;
}

// Adds white noise at a power against the audio's mean power.
void AddNoise(std::vector<float>& audio, double db, unsigned seed) {
    double power = 0;
    for (const float v : audio) {
        power += static_cast<double>(v) * v;
    }
    power /= static_cast<double>(audio.size());
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, std::sqrt(power * std::pow(10.0, db / 10)));
    for (float& v : audio) {
        v = static_cast<float>(v + noise(rng));
    }
}

void BM_FalseStartsOnSpeech(benchmark::State& state) {
    double rate = 22050;
    std::vector<float> speech = Speech(&rate);
    if (speech.empty()) {
        state.SkipWithError("espeak-ng is not installed");
        return;
    }
    const double hours = static_cast<double>(speech.size()) / rate / 3600;
    for (auto _ : state) {
        state.counters["speech_per_hour"] = StartsIn(speech, rate) / hours;
        std::vector<float> noisy = speech;
        AddNoise(noisy, -10, 3);
        state.counters["speech_noise_per_hour"] = StartsIn(noisy, rate) / hours;
        state.counters["hours"] = hours;
        state.counters["goal_per_hour"] = 1;
    }
}
BENCHMARK(BM_FalseStartsOnSpeech)->Iterations(1)->Unit(benchmark::kMillisecond);

// An hour of 5-20 ms tone bursts anywhere in the band, and an hour of noise 100 Hz wide at the
// sync frequency.
void BM_FalseStartsOnBurstsAndNarrowNoise(benchmark::State& state) {
    const auto hour = static_cast<size_t>(3600 * kRate);
    for (auto _ : state) {
        std::mt19937 rng(9);
        std::uniform_real_distribution<double> uniform(0.0, 1.0);
        std::vector<float> bursts(hour, 0.0f);
        for (size_t at = 0; at < hour;) {
            const double hz = 800 + 1800 * uniform(rng);
            const auto length = static_cast<size_t>((0.005 + 0.015 * uniform(rng)) * kRate);
            for (size_t n = 0; n < length && at + n < hour; ++n) {
                bursts[at + n] =
                    0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * hz *
                                                       static_cast<double>(n) / kRate));
            }
            at += length + static_cast<size_t>((0.005 + 0.3 * uniform(rng)) * kRate);
        }
        state.counters["bursts_per_hour"] = StartsIn(bursts, kRate);
        // Complex noise through a one-pole low-pass of 50 Hz, moved up to 1200 Hz.
        std::normal_distribution<double> noise(0.0, 1.0);
        const double a = std::exp(-2 * std::numbers::pi * 50 / kRate);
        std::complex<double> z;
        std::vector<float> narrow(hour);
        for (size_t n = 0; n < hour; ++n) {
            z = a * z + (1 - a) * std::complex<double>(noise(rng), noise(rng));
            const double w = 2 * std::numbers::pi * radio::kSyncHz * static_cast<double>(n) / kRate;
            narrow[n] = static_cast<float>(10 * (z * std::polar(1.0, w)).real());
        }
        state.counters["narrow_noise_per_hour"] = StartsIn(narrow, kRate);
        state.counters["goal_per_hour"] = 1;
    }
}
BENCHMARK(BM_FalseStartsOnBurstsAndNarrowNoise)->Iterations(1)->Unit(benchmark::kMillisecond);

// The smooth picture in mode C at 20 dB SNR, behind 0.15 s of black, at a tuning offset (the
// argument, Hz): PSNR against the centred figure. One reception's noise moves its PSNR by up to
// a decibel either way, as much as any offset does, so both figures come from the mean squared
// error of ten receptions, each with noise of its own.
void BM_TuningOffsetSweep(benchmark::State& state) {
    constexpr unsigned kSeeds = 10;
    const radio::Transmission tx = testing_support::SmoothTransmission(kModeC, 96);
    struct Sweep {
        double psnr = 0;
        double worstPsnr = 1e9;
        double offset = 0;
        int started = 0;
    };
    const auto sweep = [&](double offsetHz) {
        Sweep s;
        double squares = 0;
        for (unsigned seed = 1; seed <= kSeeds; ++seed) {
            const auto r = RunRoundTrip(
                tx, kRate,
                {.snrDb = 20, .offsetHz = offsetHz, .seed = seed, .blackLeadInSeconds = 0.15});
            squares += r.rmsError * r.rmsError;
            s.worstPsnr = std::min(s.worstPsnr, r.psnrDb);
            s.offset += r.offsetHz / kSeeds;
            s.started += r.received.starts == 1 ? 1 : 0;
        }
        s.psnr = 10 * std::log10(15.0 * 15.0 / (squares / kSeeds));
        return s;
    };
    static const double reference = sweep(0).psnr;
    for (auto _ : state) {
        const Sweep s = sweep(static_cast<double>(state.range(0)));
        state.counters["started_of_10"] = s.started;
        state.counters["psnr"] = s.psnr;
        state.counters["worst_psnr"] = s.worstPsnr;
        state.counters["centred_psnr"] = reference;
        state.counters["goal_min_psnr"] = reference - 1;
        state.counters["offset_measured"] = s.offset;
    }
}
BENCHMARK(BM_TuningOffsetSweep)
    ->DenseRange(-300, 300, 50)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A steady carrier at -6 dB (the argument, Hz), on for a second before the smooth picture in
// mode C at 20 dB SNR and through it.
void BM_CarrierCost(benchmark::State& state) {
    const radio::Transmission tx = testing_support::SmoothTransmission(kModeC, 96);
    static const double without = RunRoundTrip(tx, kRate, {.snrDb = 20}).psnrDb;
    for (auto _ : state) {
        const auto r = RunRoundTrip(tx, kRate,
                                    {.snrDb = 20,
                                     .carrierHz = static_cast<double>(state.range(0)),
                                     .carrierLeadInSeconds = 1});
        state.counters["psnr"] = r.psnrDb;
        state.counters["cost_db"] = without - r.psnrDb;
        state.counters["goal_max_cost_db"] = 3;
    }
}
BENCHMARK(BM_CarrierCost)
    ->Arg(300)
    ->Arg(600)
    ->Arg(1000)
    ->Arg(1200)
    ->Arg(1500)
    ->Arg(1900)
    ->Arg(2300)
    ->Arg(2600)
    ->Arg(3000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// An echo at -6 dB in mode C, the argument's milliseconds later, without noise and at 20 dB SNR.
// The goal is for 5 ms; the receiver cancels echoes from 1 to 10 ms.
void BM_Echo(benchmark::State& state) {
    const radio::Transmission tx = testing_support::SmoothTransmission(kModeC, 96);
    const double seconds = static_cast<double>(state.range(0)) / 1000;
    for (auto _ : state) {
        const auto r = RunRoundTrip(tx, kRate, {.echoSeconds = seconds});
        const auto noisy = RunRoundTrip(tx, kRate, {.snrDb = 20, .echoSeconds = seconds});
        state.counters["psnr"] = r.psnrDb;
        state.counters["psnr_at_20dB"] = noisy.psnrDb;
        state.counters["goal_min_psnr"] = 27;
    }
}
BENCHMARK(BM_Echo)->Arg(1)->Arg(2)->Arg(5)->Arg(9)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

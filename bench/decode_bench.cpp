// `sstv decode` of a 96-second mode X recording: demodulator and receiver together; the counter is
// how many times faster than real time it runs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "host/decode_command.h"
#include "radio/round_trip.h"
#include "radio/wav_writer.h"
#include "ui/main_program.h"

namespace {

constexpr int kModeX = 5;
constexpr int kRate = 11025;

void BM_DecodeCommandModeXRecording(benchmark::State& state) {
    // The process id in the name keeps benchmarks running at the same time from overwriting each
    // other's files.
    const auto directory =
        std::filesystem::temp_directory_path() / ("sstv-decode-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    const std::string wav = (directory / "x.wav").string();
    const std::string png = (directory / "x.png").string();
    const radio::Transmission tx = testing_support::SmoothTransmission(kModeX, 768);
    const std::vector<float> audio =
        testing_support::Receive(tx, kRate, testing_support::Channel{});
    radio::WriteWav16(wav, audio, kRate);
    // The array borrows its pointers from wav and png, so both strings must stay alive and
    // unchanged through the loop. It starts at the recording, with no program or command name in
    // front.
    const char* argv[] = {wav.c_str(), png.c_str(), "--mode", "X"};
    for (auto _ : state) {
        if (host::RunDecodeCommand(4, argv, &MainProgram) != 0) {
            state.SkipWithError("decode failed");
        }
    }
    // Length of the audio from its sample count. The rate counter divides the total decoded
    // seconds by the measured time: 10 passes over 96 s in 2 s would give 480.
    const double seconds = static_cast<double>(audio.size()) / kRate;
    state.counters["times_real_time"] = benchmark::Counter(
        seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    std::filesystem::remove_all(directory);
}
BENCHMARK(BM_DecodeCommandModeXRecording)->Unit(benchmark::kMillisecond);

}  // namespace

// What decode spends beside the demodulator on its way from a sound file to the receiver, per
// input sample of the 96 s mode X test picture at 11,025 Hz: the look-ahead that finds the
// pictures, and the pipelined source read once per capture tick (its demodulator included, to
// set against BM_DemodulatorModeX).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "radio/demodulated_source.h"
#include "radio/demodulator.h"
#include "radio/picture_lookahead.h"
#include "radio/round_trip.h"
#include "radio/test_picture.h"

namespace {

constexpr double kRate = radio::kDefaultAudioRate;

const std::vector<float>& ModeXAudio() {
    static const std::vector<float> audio =
        radio::Modulate(radio::TestPictureTransmission(5), kRate);
    return audio;
}

void SetPerSample(benchmark::State& state) {
    state.counters["s_per_sample"] = benchmark::Counter(
        static_cast<double>(ModeXAudio().size()) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LookaheadModeX(benchmark::State& state) {
    std::vector<uint8_t> outputs(ModeXAudio().size());
    radio::Demodulator(kRate).process(ModeXAudio().data(), outputs.size(), outputs.data());
    constexpr std::size_t kBlock = 4096;
    for (auto _ : state) {
        radio::PictureLookahead lookahead(kRate);
        for (std::size_t at = 0; at < outputs.size(); at += kBlock) {
            lookahead.feed(outputs.data() + at, std::min(kBlock, outputs.size() - at));
        }
        lookahead.finish();
        benchmark::DoNotOptimize(lookahead.pictures().data());
    }
    SetPerSample(state);
}
BENCHMARK(BM_LookaheadModeX)->Unit(benchmark::kMillisecond);

// Samples from memory, so that no file is read.
class MemoryInput : public radio::AudioInput {
public:
    int sampleRate() const override { return static_cast<int>(kRate); }
    std::optional<uint64_t> length() const override { return ModeXAudio().size(); }
    size_t read(float* out, size_t count) override {
        const size_t n = std::min(count, ModeXAudio().size() - at_);
        std::copy_n(ModeXAudio().begin() + static_cast<long>(at_), n, out);
        at_ += n;
        return n;
    }

private:
    size_t at_ = 0;
};

void BM_PipelinedSourceModeX(benchmark::State& state) {
    for (auto _ : state) {
        radio::DemodulatedSourceOptions options;
        options.pacing = radio::Pacing::Pipelined;
        options.keepAudio = false;
        radio::DemodulatedSource source(std::make_unique<MemoryInput>(), options);
        const pc::MachineTime end = *source.endTime();
        unsigned sum = 0;
        for (pc::MachineTime t = 0; t < end; t += radio::kCaptureTickCycles) {
            sum += source.outputsAt(t).level;
        }
        benchmark::DoNotOptimize(sum);
    }
    SetPerSample(state);
}
BENCHMARK(BM_PipelinedSourceModeX)->Unit(benchmark::kMillisecond);

}  // namespace

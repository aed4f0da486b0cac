// libFuzzer target for sound files into the demodulator: any bytes are refused in one line, or
// read to their end through the demodulator (whose float-to-level step must never overflow).
// Built only with -DSSTV_FUZZ=ON (see cmake/fuzz.cmake).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "radio/audio_file_source.h"
#include "radio/demodulator.h"
#include "radio/input_error.h"

namespace {

// Enough for several pictures' worth of start tones and syncs, not so much that a run is slow.
constexpr std::size_t kMaxSamples = 1 << 18;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    try {
        const auto input =
            radio::OpenSoundBytes(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
        radio::Demodulator demodulator(input->sampleRate());
        std::vector<float> samples(1024);
        std::vector<uint8_t> outputs(samples.size());
        for (std::size_t total = 0; total < kMaxSamples;) {
            const std::size_t got = input->read(samples.data(), samples.size());
            if (got == 0) {
                break;
            }
            for (std::size_t i = 0; i < got; ++i) {
                if (!(samples[i] >= -1.0f && samples[i] <= 1.0f)) {
                    std::abort();
                }
            }
            demodulator.process(samples.data(), got, outputs.data());
            total += got;
        }
    } catch (const radio::InputError& error) {
        if (std::string(error.what()).find('\n') != std::string::npos) {
            std::abort();
        }
    }
    return 0;
}

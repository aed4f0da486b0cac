// The yardstick for decode's whole-process speed: a sound file read with libsndfile and run
// through a plain FM discriminator (the lag product of the signal with itself a quarter period
// of 1900 Hz later, low-passed), nothing else. Prints a sum so that no work can be left out.
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sstv_minimal_fm FILE.wav\n");
        return 2;
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(argv[1], SFM_READ, &info);
    if (file == nullptr || info.channels != 1) {
        std::fprintf(stderr, "sstv_minimal_fm: %s: not a mono sound file\n", argv[1]);
        return 2;
    }
    constexpr double kCentreHz = 1900;
    const auto lag =
        static_cast<std::size_t>(std::lround(static_cast<double>(info.samplerate) / kCentreHz / 4));
    constexpr float kSmoothing = 0.1f;
    std::vector<float> block(4096 + lag, 0.0f);
    float smoothed = 0;
    double sum = 0;
    for (sf_count_t got; (got = sf_read_float(file, block.data() + lag, 4096)) > 0;) {
        for (sf_count_t i = 0; i < got; ++i) {
            const std::size_t n = static_cast<std::size_t>(i) + lag;
            smoothed += kSmoothing * (block[n] * block[n - lag] - smoothed);
            sum += smoothed;
        }
        for (std::size_t k = 0; k < lag; ++k) {
            block[k] = block[static_cast<std::size_t>(got) + k];
        }
    }
    sf_close(file);
    std::printf("%f\n", sum);
    return 0;
}

#include "radio/audio_file_source.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "radio/input_error.h"
#include "radio/sample_rate.h"

namespace radio {
namespace {

constexpr size_t kFramesPerRead = 1024;
// Writers that cannot seek back leave the data length at (about) its largest value: such a
// file's length is not known from its header, and it is not cut short.
constexpr unsigned long long kLengthLeftOpen = 0x7FFF0000ull;

// libsndfile fixes up a WAV whose data chunk claims more than the file holds, and says so in its
// log as "data : <claimed> (should be <held>)".
bool CutShort(SNDFILE* file) {
    std::array<char, 4096> log{};
    sf_command(file, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
    const std::string text(log.data());
    for (size_t at = text.find("data"); at != std::string::npos; at = text.find("data", at + 1)) {
        unsigned long long claimed = 0;
        unsigned long long held = 0;
        if ((at == 0 || text[at - 1] == '\n') &&
            std::sscanf(text.c_str() + at, "data : %llu (should be %llu)", &claimed, &held) == 2) {
            return held < claimed && claimed < kLengthLeftOpen;
        }
    }
    return false;
}

class SoundFileInput : public AudioInput {
public:
    explicit SoundFileInput(const std::string& path) {
        file_ = sf_open(path.c_str(), SFM_READ, &info_);
        if (file_ == nullptr) {
            throw InputError(path + ": not a sound file that can be read (" + sf_strerror(nullptr) +
                             ")");
        }
        try {
            check(path);
        } catch (...) {
            sf_close(file_);
            throw;
        }
        interleaved_.resize(kFramesPerRead * static_cast<size_t>(info_.channels));
    }
    ~SoundFileInput() override { sf_close(file_); }
    SoundFileInput(const SoundFileInput&) = delete;
    SoundFileInput& operator=(const SoundFileInput&) = delete;

    int sampleRate() const override { return info_.samplerate; }
    std::optional<uint64_t> length() const override { return static_cast<uint64_t>(info_.frames); }

    size_t read(float* out, size_t count) override {
        size_t done = 0;
        const auto channels = static_cast<size_t>(info_.channels);
        while (done < count) {
            const auto want = static_cast<sf_count_t>(std::min(count - done, kFramesPerRead));
            const sf_count_t got = sf_readf_float(file_, interleaved_.data(), want);
            if (got <= 0) {
                break;
            }
            for (size_t f = 0; f < static_cast<size_t>(got); ++f) {
                float sum = 0;
                for (size_t c = 0; c < channels; ++c) {
                    sum += interleaved_[f * channels + c];
                }
                out[done + f] = sum / static_cast<float>(channels);
            }
            done += static_cast<size_t>(got);
        }
        return done;
    }

private:
    void check(const std::string& path) {
        if (!SampleRateSupported(info_.samplerate)) {
            throw InputError(path + ": sample rate of " + std::to_string(info_.samplerate) +
                             " Hz, but " + SampleRateRange() + " are supported");
        }
        if (info_.channels < 1) {
            throw InputError(path + ": no audio channel");
        }
        if (info_.frames <= 0) {
            throw InputError(path + ": holds no audio");
        }
        if (info_.frames >= std::numeric_limits<sf_count_t>::max() / 2 || CutShort(file_)) {
            throw InputError(path + ": cut short or damaged");
        }
        // A file whose last frame cannot be decoded is cut short too.
        std::vector<float> last(static_cast<size_t>(info_.channels));
        if (sf_seek(file_, info_.frames - 1, SEEK_SET) < 0 ||
            sf_readf_float(file_, last.data(), 1) != 1 || sf_seek(file_, 0, SEEK_SET) != 0) {
            throw InputError(path + ": cut short or damaged");
        }
    }

    SF_INFO info_{};
    SNDFILE* file_ = nullptr;
    std::vector<float> interleaved_;
};

}  // namespace

std::unique_ptr<AudioInput> OpenSoundFile(const std::string& path) {
    return std::make_unique<SoundFileInput>(path);
}

std::unique_ptr<SignalSource> OpenAudioFileSource(const std::string& path, bool realTime) {
    DemodulatedSourceOptions options;
    options.pacing = realTime ? Pacing::ReadAhead : Pacing::Pipelined;
    return std::make_unique<DemodulatedSource>(OpenSoundFile(path), options);
}

}  // namespace radio

#include "radio/wav_writer.h"

#include <sndfile.h>

#include "radio/input_error.h"

namespace radio {

void WriteWav16(const std::string& path, const std::vector<float>& samples, int sampleRate) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        throw InputError(path + ": cannot write (" + sf_strerror(nullptr) + ")");
    }
    // Samples beyond full scale clip instead of wrapping round.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const auto count = static_cast<sf_count_t>(samples.size());
    const sf_count_t written = sf_write_float(file, samples.data(), count);
    const int closed = sf_close(file);
    if (written != count || closed != 0) {
        throw InputError(path + ": writing failed");
    }
}

}  // namespace radio

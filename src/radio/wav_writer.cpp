/*
 * Writes float samples through libsndfile into a file that WriteFileWhole opens, and turns a
 * failure at either level into one InputError.
 */
#include "radio/wav_writer.h"

#include <sndfile.h>

#include "files/whole_file.h"
#include "radio/input_error.h"

namespace radio {

void WriteWav16(const std::string& path, const std::vector<float>& samples, int sampleRate) {
    std::string reason;
    const files::WriteFailure failure = files::WriteFileWhole(path, [&](std::FILE* out) {
        SF_INFO info{};
        info.samplerate = sampleRate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        // SF_FALSE leaves the descriptor open at sf_close, since it belongs to the stream that was
        // passed in.
        SNDFILE* file = sf_open_fd(::fileno(out), SFM_WRITE, &info, SF_FALSE);
        if (file == nullptr) {
            reason = sf_strerror(nullptr);
            return false;
        }
        // Samples beyond full scale clip instead of wrapping round.
        sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        const auto count = static_cast<sf_count_t>(samples.size());
        const bool written = sf_write_float(file, samples.data(), count) == count;
        if (!written) {
            reason = sf_strerror(file);
        }
        // sf_close comes first in the condition, so the handle is released even after a short
        // write.
        return sf_close(file) == 0 && written;
    });
    if (failure) {
        // The reason stays empty where libsndfile gave no text; then the file layer's own failure
        // is reported.
        throw InputError(path + ": cannot write (" + (reason.empty() ? *failure : reason) + ")");
    }
}

}  // namespace radio

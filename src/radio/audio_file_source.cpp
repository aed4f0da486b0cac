#include "radio/audio_file_source.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "radio/channel_fold.h"
#include "radio/input_error.h"
#include "radio/sample_rate.h"

namespace radio {
namespace {

constexpr size_t kFramesPerRead = 4096;
// The channels of a recording are weighed this many frames at a time.
constexpr size_t kFramesPerFold = 1024;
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

bool IntegerEncoding(int format) {
    const int encoding = format & SF_FORMAT_SUBMASK;
    return encoding == SF_FORMAT_PCM_S8 || encoding == SF_FORMAT_PCM_U8 ||
           encoding == SF_FORMAT_PCM_16 || encoding == SF_FORMAT_PCM_24 ||
           encoding == SF_FORMAT_PCM_32;
}

bool UncompressedContainer(int format) {
    const int container = format & SF_FORMAT_TYPEMASK;
    return container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX ||
           container == SF_FORMAT_AIFF;
}

// Whether the file holds integer samples in a container that stores them as they are, so that
// every sample read is finite and within full scale.
bool IntegerPcm(int format) {
    const bool plain =
        UncompressedContainer(format) || (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC;
    return plain && IntegerEncoding(format);
}

// Whether a seek back to the start gives every sample as a fresh decoder would: samples stored
// as they are (integers or floats), where a seek is arithmetic, and FLAC, which is lossless.
// Lossy codecs are decoded afresh.
bool SeeksBackExactly(int format) {
    const int encoding = format & SF_FORMAT_SUBMASK;
    const bool stored =
        UncompressedContainer(format) &&
        (IntegerEncoding(format) || encoding == SF_FORMAT_FLOAT || encoding == SF_FORMAT_DOUBLE);
    return stored || (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC;
}

// 16-bit samples are read as stored and widened here, for a fraction of libsndfile's work on its
// own widening to floats, which gives the same: each a whole number of 2^-15, exact in a float.
bool SixteenBit(int format) {
    return (format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
}

__attribute__((target_clones("avx2", "default"))) void WidenSixteenBit(const int16_t* in,
                                                                       size_t count, float* out) {
    constexpr float kFullScale = 32768.0f;
    for (size_t i = 0; i < count; ++i) {
        out[i] = static_cast<float>(in[i]) * (1 / kFullScale);
    }
}

// A sample as the demodulator may take it. NaN and infinities are no sample at all: silence in
// their place costs the demodulator nothing. Beyond full scale (where a float file may go) is
// clipped to it.
float Cleaned(float sample) {
    return std::isfinite(sample) ? std::clamp(sample, -1.0f, 1.0f) : 0.0f;
}

// A sound file in memory, read through libsndfile's virtual I/O.
class MemoryFile {
public:
    explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}

    SF_VIRTUAL_IO io() {
        SF_VIRTUAL_IO io{};
        io.get_filelen = [](void* self) { return static_cast<MemoryFile*>(self)->length(); };
        io.seek = [](sf_count_t offset, int whence, void* self) {
            return static_cast<MemoryFile*>(self)->seek(offset, whence);
        };
        io.read = [](void* out, sf_count_t count, void* self) {
            return static_cast<MemoryFile*>(self)->read(out, count);
        };
        io.write = [](const void*, sf_count_t, void*) { return sf_count_t{0}; };
        io.tell = [](void* self) { return static_cast<MemoryFile*>(self)->at_; };
        return io;
    }

    void rewind() { at_ = 0; }

private:
    sf_count_t length() const { return static_cast<sf_count_t>(bytes_.size()); }
    sf_count_t seek(sf_count_t offset, int whence) {
        const sf_count_t base = whence == SEEK_CUR ? at_ : whence == SEEK_END ? length() : 0;
        if (offset < -base || offset > length() - base) {
            return -1;
        }
        at_ = base + offset;
        return at_;
    }
    sf_count_t read(void* out, sf_count_t count) {
        const sf_count_t n = std::clamp<sf_count_t>(count, 0, length() - at_);
        std::memcpy(out, bytes_.data() + at_, static_cast<size_t>(n));
        at_ += n;
        return n;
    }

    std::string bytes_;
    sf_count_t at_ = 0;
};

// Opens the file (again) from its start; nullptr when it cannot.
using SoundFileOpener = std::function<SNDFILE*(SF_INFO& info)>;

class SoundFileInput : public AudioInput {
public:
    // Keeps memory, if any, for the opener to read from.
    SoundFileInput(SoundFileOpener open, const std::string& name,
                   std::unique_ptr<MemoryFile> memory = nullptr)
        : open_(std::move(open)), memory_(std::move(memory)) {
        file_ = open_(info_);
        if (file_ == nullptr) {
            throw InputError(name + ": not a sound file that can be read (" + sf_strerror(nullptr) +
                             ")");
        }
        try {
            check(name);
        } catch (...) {
            close();
            throw;
        }
        const size_t blockSamples = kFramesPerRead * static_cast<size_t>(info_.channels);
        // One channel is read straight into the caller's buffer.
        if (info_.channels > 1) {
            interleaved_.resize(blockSamples);
        }
        mayBeUnclean_ = !IntegerPcm(info_.format);
        if (SixteenBit(info_.format)) {
            stored_.resize(blockSamples);
        }
    }
    ~SoundFileInput() override { close(); }
    SoundFileInput(const SoundFileInput&) = delete;
    SoundFileInput& operator=(const SoundFileInput&) = delete;

    int sampleRate() const override { return info_.samplerate; }
    std::optional<uint64_t> length() const override { return static_cast<uint64_t>(info_.frames); }
    bool endsEarly() const { return endsEarly_; }

    size_t read(float* out, size_t count) override {
        size_t done = 0;
        const auto channels = static_cast<size_t>(info_.channels);
        count = std::min(count, static_cast<size_t>(info_.frames - delivered_));
        while (done < count) {
            const auto want = static_cast<sf_count_t>(std::min(count - done, kFramesPerRead));
            // One channel goes straight to out; several are folded into it.
            float* to = channels == 1 ? out + done : interleaved_.data();
            const sf_count_t got = stored_.empty() ? sf_readf_float(file_, to, want)
                                                   : sf_readf_short(file_, stored_.data(), want);
            if (got <= 0) {
                break;
            }
            const size_t frames = static_cast<size_t>(got);
            if (!stored_.empty()) {
                WidenSixteenBit(stored_.data(), frames * channels, to);
            }
            if (mayBeUnclean_) {
                for (size_t i = 0; i < frames * channels; ++i) {
                    to[i] = Cleaned(to[i]);
                }
            }
            // The fold decides a block at a time, on blocks of the file as they always were.
            for (size_t at = 0; channels > 1 && at < frames; at += kFramesPerFold) {
                const size_t piece = std::min(kFramesPerFold, frames - at);
                FoldChannels(interleaved_.data() + at * channels, piece, channels, out + done + at);
            }
            done += frames;
        }
        delivered_ += static_cast<sf_count_t>(done);
        return done;
    }

private:
    void close() {
        if (file_ != nullptr) {
            sf_close(file_);
            file_ = nullptr;
        }
    }

    void check(const std::string& name) {
        if (!SampleRateSupported(info_.samplerate)) {
            throw InputError(name + ": sample rate of " + std::to_string(info_.samplerate) +
                             " Hz, but " + SampleRateRange() + " are supported");
        }
        if (info_.channels < 1) {
            throw InputError(name + ": no audio channel");
        }
        if (info_.frames <= 0) {
            throw InputError(name + ": holds no audio");
        }
        // libsndfile has already cut a WAV's claim down to what the file holds.
        endsEarly_ = CutShort(file_);
        // A file whose last frame cannot be decoded, or whose length is past believing, ends
        // before its header says: what can be read is counted once, so that the end is known
        // before it comes.
        std::vector<float> last(static_cast<size_t>(info_.channels));
        const bool believable = info_.frames < std::numeric_limits<sf_count_t>::max() / 2;
        const bool lastFrameRead = believable && sf_seek(file_, info_.frames - 1, SEEK_SET) >= 0 &&
                                   sf_readf_float(file_, last.data(), 1) == 1;
        if (!lastFrameRead) {
            endsEarly_ = true;
            info_.frames = std::min(info_.frames, readableFrames());
            if (info_.frames <= 0) {
                throw InputError(name + ": cut short or damaged before its first sample");
            }
        }
        // From the start, on the same decoder where that gives the same samples; a decoder that
        // has failed may not seek back.
        if (lastFrameRead && SeeksBackExactly(info_.format) && sf_seek(file_, 0, SEEK_SET) == 0) {
            return;
        }
        close();
        SF_INFO again{};
        file_ = open_(again);
        if (file_ == nullptr) {
            throw InputError(name + ": cannot be read again from its start");
        }
    }

    sf_count_t readableFrames() {
        close();
        SF_INFO info{};
        file_ = open_(info);
        if (file_ == nullptr) {
            return 0;
        }
        std::vector<float> block(kFramesPerRead * static_cast<size_t>(info_.channels));
        sf_count_t frames = 0;
        for (sf_count_t got = 0;
             (got = sf_readf_float(file_, block.data(), static_cast<sf_count_t>(kFramesPerRead))) >
             0;) {
            frames += got;
        }
        return frames;
    }

    SoundFileOpener open_;
    std::unique_ptr<MemoryFile> memory_;
    SF_INFO info_{};
    SNDFILE* file_ = nullptr;
    std::vector<float> interleaved_;
    std::vector<int16_t> stored_;  // a block as a 16-bit file stores it, else empty
    sf_count_t delivered_ = 0;
    bool endsEarly_ = false;
    // Samples stored as floating point may be NaN or beyond full scale; integers never are.
    bool mayBeUnclean_ = true;
};

std::unique_ptr<SoundFileInput> OpenChecked(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        throw InputError(path + (S_ISDIR(st.st_mode)
                                     ? std::string(": is a directory, not a sound file")
                                     : std::string(": a pipe or device cannot be read as a sound "
                                                   "file; give raw samples as pcm:- instead")));
    }
    return std::make_unique<SoundFileInput>(
        [path](SF_INFO& info) { return sf_open(path.c_str(), SFM_READ, &info); }, path);
}

}  // namespace

std::unique_ptr<AudioInput> OpenSoundFile(const std::string& path) {
    return OpenChecked(path);
}

std::unique_ptr<AudioInput> OpenSoundBytes(std::string bytes, const std::string& name) {
    auto memory = std::make_unique<MemoryFile>(std::move(bytes));
    MemoryFile* from = memory.get();
    return std::make_unique<SoundFileInput>(
        [from](SF_INFO& info) {
            from->rewind();
            SF_VIRTUAL_IO io = from->io();
            return sf_open_virtual(&io, SFM_READ, &info, from);
        },
        name, std::move(memory));
}

std::unique_ptr<SignalSource> OpenAudioFileSource(const std::string& path, bool realTime,
                                                  bool keepAudio) {
    std::unique_ptr<SoundFileInput> input = OpenChecked(path);
    if (input->endsEarly()) {
        std::fprintf(stderr,
                     "sstv: warning: %s ends before its header says (cut short); receiving what "
                     "is there\n",
                     path.c_str());
    }
    DemodulatedSourceOptions options;
    options.pacing = realTime ? Pacing::ReadAhead : Pacing::Pipelined;
    options.keepAudio = keepAudio;
    // A regular file (OpenChecked refuses anything else): its reads never wait long.
    options.readerThread = false;
    return std::make_unique<DemodulatedSource>(std::move(input), options);
}

}  // namespace radio

/*
 * Reads raw 16-bit samples from a file, a pipe or standard input and hands them to the demodulator
 * as floats. OpenPcm checks the rate, opens the input and decides from its file type whether it is
 * a regular file of known length or a live stream without one. PcmInput then delivers blocks,
 * waiting for data only when live. OpenPcmSource wraps it in a DemodulatedSource, choosing the
 * pacing from that length and the time mode.
 */
#include "radio/pcm_source.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "radio/demodulated_source.h"
#include "radio/input_error.h"
#include "radio/sample_rate.h"

namespace radio {
namespace {

// Bounds how long a waiting live read takes to notice interrupt().
constexpr int kPollMilliseconds = 50;
constexpr float kFullScale = 32768.0f;

class PcmInput : public AudioInput {
public:
    PcmInput(int fd, bool owned, int rate, bool live, std::optional<uint64_t> samples)
        : fd_(fd), owned_(owned), rate_(rate), live_(live), samples_(samples) {}
    // Standard input is not owned, so it stays open for the rest of the process.
    ~PcmInput() override {
        if (owned_) {
            ::close(fd_);
        }
    }
    PcmInput(const PcmInput&) = delete;
    PcmInput& operator=(const PcmInput&) = delete;

    int sampleRate() const override { return rate_; }
    std::optional<uint64_t> length() const override { return samples_; }
    // Only sets an atomic flag, which waitReadable looks at between polls; reading a regular file
    // does not consult it.
    void interrupt() override { interrupted_.store(true); }

    size_t read(float* out, size_t count) override {
        bytes_.resize(count * 2);
        // An odd byte left by the previous call is the low half of the next sample, so it goes
        // first and the new bytes follow it.
        size_t have = carried_ ? 1 : 0;
        if (carried_) {
            bytes_[0] = carry_;
            carried_ = false;
        }
        // A file: fill the block. A live input: what has come, once something has.
        while (have < bytes_.size()) {
            // Two bytes make one whole sample. With fewer the loop goes on waiting, so a live read
            // returns 0 only at the end, on an error or when interrupted.
            if (live_ && have >= 2 && !readable(0)) {
                break;
            }
            if (live_ && !waitReadable()) {
                break;
            }
            const ssize_t got = ::read(fd_, bytes_.data() + have, bytes_.size() - have);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            have += static_cast<size_t>(got);
        }
        const size_t samples = have / 2;
        for (size_t i = 0; i < samples; ++i) {
            // The low byte comes first, and the cast to int16_t brings back the sign: bytes 00 80
            // give 0x8000, which is -32768 and becomes -1.0.
            const auto v = static_cast<int16_t>(static_cast<uint16_t>(bytes_[2 * i]) |
                                                static_cast<uint16_t>(bytes_[2 * i + 1] << 8));
            out[i] = static_cast<float>(v) / kFullScale;
        }
        // Five bytes make two samples, and the fifth is kept for the next call; dropping it would
        // shift all later samples by a byte.
        if (have % 2 != 0) {
            carry_ = bytes_[have - 1];
            carried_ = true;
        }
        return samples;
    }

private:
    bool readable(int timeoutMs) {
        pollfd p{fd_, POLLIN, 0};
        // A hangup or an error also counts as readable, so an ended pipe gets through to read(),
        // which reports the end. A poll broken off by a signal counts as not readable, and
        // waitReadable tries again.
        return ::poll(&p, 1, timeoutMs) > 0;
    }
    // Waits until the input has data or has ended; false when interrupted.
    bool waitReadable() {
        while (!interrupted_.load()) {
            if (readable(kPollMilliseconds)) {
                return true;
            }
        }
        return false;
    }

    int fd_;
    bool owned_;
    int rate_;
    bool live_;
    std::optional<uint64_t> samples_;
    std::vector<uint8_t> bytes_;
    uint8_t carry_ = 0;
    bool carried_ = false;
    std::atomic<bool> interrupted_{false};
};

}  // namespace

std::unique_ptr<AudioInput> OpenPcm(const std::string& path, int sampleRate) {
    const std::string name = path == "-" ? "standard input" : path;
    if (!SampleRateSupported(sampleRate)) {
        throw InputError("pcm: a rate of " + std::to_string(sampleRate) + " Hz, but " +
                         SampleRateRange() + " are supported");
    }
    const bool standardInput = path == "-";
    const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw InputError(name + ": cannot open (" + std::strerror(errno) + ")");
    }
    struct stat st {};
    // No PcmInput owns the descriptor yet, so each refusal from here on has to close it itself.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        if (!standardInput) {
            ::close(fd);
        }
        throw InputError(name + ": not a file of samples");
    }
    if (S_ISREG(st.st_mode)) {
        // Rounds down, so 7 bytes count as 3 samples, and a file of a single byte holds no audio.
        const auto samples = static_cast<uint64_t>(st.st_size) / 2;
        if (samples == 0) {
            if (!standardInput) {
                ::close(fd);
            }
            throw InputError(name + ": holds no audio");
        }
        return std::make_unique<PcmInput>(fd, !standardInput, sampleRate, false, samples);
    }
    return std::make_unique<PcmInput>(fd, !standardInput, sampleRate, true, std::nullopt);
}

std::unique_ptr<SignalSource> OpenPcmSource(const std::string& path, int sampleRate,
                                            const PcmSourceOptions& options) {
    std::unique_ptr<AudioInput> input = OpenPcm(path, sampleRate);
    // OpenPcm leaves the length unset for anything but a regular file, standard input redirected
    // from one included among the files.
    const bool piped = !input->length().has_value();
    DemodulatedSourceOptions demodulated;
    demodulated.jitterSeconds = options.jitterSeconds;
    demodulated.whileWaiting = options.whileWaiting;
    demodulated.keepAudio = options.keepAudio;
    if (options.realTime) {
        demodulated.pacing = piped ? Pacing::Piped : Pacing::ReadAhead;
    } else {
        // Each sample waited for, as long as the pipe takes to bring it.
        demodulated.pacing = Pacing::Pipelined;
    }
    return std::make_unique<DemodulatedSource>(std::move(input), demodulated);
}

}  // namespace radio

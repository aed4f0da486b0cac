#include "radio/sound_card_input.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "radio/input_error.h"

namespace radio {
namespace {

constexpr int kWantedRate = 22050;
constexpr Uint16 kCallbackSamples = 512;
// What the card may deliver before the receiver takes it; older audio is dropped beyond this.
constexpr double kQueueSeconds = 5.0;

class SoundCardInput : public AudioInput {
public:
    explicit SoundCardInput(const std::string& deviceName) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            throw InputError(std::string("audio: no sound system (") + SDL_GetError() + ")");
        }
        SDL_AudioSpec wanted{};
        wanted.freq = kWantedRate;
        wanted.format = AUDIO_F32SYS;
        wanted.channels = 1;
        wanted.samples = kCallbackSamples;
        wanted.callback = &SoundCardInput::arrived;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        device_ = SDL_OpenAudioDevice(deviceName.empty() ? nullptr : deviceName.c_str(), 1, &wanted,
                                      &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device_ == 0) {
            const std::string error = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            throw InputError("audio" + (deviceName.empty() ? std::string() : ":" + deviceName) +
                             ": cannot open the sound card for recording (" + error + ")");
        }
        rate_ = obtained.freq;
        limit_ = static_cast<std::size_t>(kQueueSeconds * rate_);
        SDL_PauseAudioDevice(device_, 0);
    }

    ~SoundCardInput() override {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    SoundCardInput(const SoundCardInput&) = delete;
    SoundCardInput& operator=(const SoundCardInput&) = delete;

    int sampleRate() const override { return rate_; }
    std::optional<uint64_t> length() const override { return std::nullopt; }

    std::size_t read(float* out, std::size_t count) override {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [&] { return !queue_.empty() || interrupted_; });
        const std::size_t n = std::min(count, queue_.size());
        std::copy_n(queue_.begin(), n, out);
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
        return n;
    }

    uint64_t overruns() const override { return overruns_.load(std::memory_order_relaxed); }

    void interrupt() override {
        const std::lock_guard<std::mutex> lock(mutex_);
        interrupted_ = true;
        ready_.notify_all();
    }

private:
    // On SDL's audio thread, which has the machine's timer signal blocked like every other.
    static void SDLCALL arrived(void* self, Uint8* stream, int length) {
        auto& input = *static_cast<SoundCardInput*>(self);
        const auto* samples = reinterpret_cast<const float*>(stream);
        const std::size_t count = static_cast<std::size_t>(length) / sizeof(float);
        const std::lock_guard<std::mutex> lock(input.mutex_);
        input.queue_.insert(input.queue_.end(), samples, samples + count);
        if (input.queue_.size() > input.limit_) {
            input.overruns_.fetch_add(1, std::memory_order_relaxed);
            input.queue_.erase(input.queue_.begin(),
                               input.queue_.begin() +
                                   static_cast<std::ptrdiff_t>(input.queue_.size() - input.limit_));
        }
        input.ready_.notify_one();
    }

    SDL_AudioDeviceID device_ = 0;
    int rate_ = kWantedRate;
    std::size_t limit_ = 0;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<float> queue_;
    bool interrupted_ = false;
    std::atomic<uint64_t> overruns_{0};
};

}  // namespace

std::unique_ptr<AudioInput> OpenSoundCard(const std::string& deviceName) {
    return std::make_unique<SoundCardInput>(deviceName);
}

}  // namespace radio

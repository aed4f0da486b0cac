// A sound card's capture through SDL, in the SDL module; the program reaches it through
// sstv_sound_card_entry.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "radio/input_error.h"
#include "radio/sound_card_entry.h"
#include "radio/sound_card_input.h"

namespace radio {
namespace {

// This is only a request: the device may open at another rate, and rate_ and limit_ then follow
// the rate obtained.
constexpr int kWantedRate = 22050;
constexpr Uint16 kCallbackSamples = 512;
// What the card may deliver before the receiver takes it; older audio is dropped beyond this.
constexpr double kQueueSeconds = 5.0;

// The sound libraries under SDL write their own complaints (a missing card, a sound server they
// cannot reach) to standard error; ours say what matters in one line. Standard error goes
// nowhere while one of them is at work, which is only before the machine starts and at its end.
class QuietStandardError {
public:
    // The flush sends text that is already buffered to the real standard error before the
    // descriptor is swapped. If dup fails, saved_ is -1 and nothing is redirected, as the change
    // could not be undone.
    QuietStandardError() : saved_(dup(STDERR_FILENO)) {
        std::fflush(stderr);
        const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && nowhere >= 0) {
            dup2(nowhere, STDERR_FILENO);
        }
        // After dup2, descriptor 2 refers to /dev/null by itself, so this second descriptor would
        // only leak.
        if (nowhere >= 0) {
            close(nowhere);
        }
    }
    ~QuietStandardError() {
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_;
};

// SDL counts the starts of a subsystem, so each successful call here needs one SDL_QuitSubSystem;
// a failed one throws and needs none.
void StartAudio(const std::string& form) {
    const QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        throw InputError(form + ": no sound system (" + SDL_GetError() + ")");
    }
}

// Needs the audio subsystem running. The argument 1 asks for capture devices; a negative count
// from SDL skips the loop and gives an empty list, and a device without a name is left out.
std::vector<std::string> CaptureDeviceNames() {
    const QuietStandardError quiet;
    std::vector<std::string> names;
    const int count = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < count; ++i) {
        if (const char* name = SDL_GetAudioDeviceName(i, 1)) {
            names.emplace_back(name);
        }
    }
    return names;
}

// SDL's thread appends samples to queue_ in arrived() and the receiver takes them in read().
// mutex_ guards queue_ and interrupted_, and ready_ tells the reader that one of them has changed;
// overruns_ is atomic so that it can be read without the lock.
class SoundCardInput : public AudioInput {
public:
    explicit SoundCardInput(const std::string& name) {
        const std::string form = name.empty() ? std::string("audio") : "audio:" + name;
        StartAudio(form);
        std::string deviceName;
        // The destructor does not run when a constructor throws, so each failure after StartAudio
        // must give back the subsystem itself.
        try {
            deviceName = name.empty() ? name : ChooseSoundCard(name, CaptureDeviceNames());
        } catch (const InputError&) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            throw;
        }
        const QuietStandardError quiet;
        SDL_AudioSpec wanted{};
        wanted.freq = kWantedRate;
        wanted.format = AUDIO_F32SYS;
        wanted.channels = 1;
        wanted.samples = kCallbackSamples;
        wanted.callback = &SoundCardInput::arrived;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        // A null name means the default device. Only the frequency may differ from what was
        // wanted; SDL converts the rest, so arrived() can count on mono floats in the machine's
        // byte order.
        device_ = SDL_OpenAudioDevice(deviceName.empty() ? nullptr : deviceName.c_str(), 1, &wanted,
                                      &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device_ == 0) {
            // The message is copied first, because shutting the subsystem down may change SDL's
            // error text.
            const std::string error = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            throw InputError(form + ": cannot open the sound card for recording (" + error + ")");
        }
        rate_ = obtained.freq;
        // At 22050 Hz this is 110250 samples.
        limit_ = static_cast<std::size_t>(kQueueSeconds * rate_);
        // SDL opens a device paused, so the first callback comes only after this call, when limit_
        // is already set.
        SDL_PauseAudioDevice(device_, 0);
    }

    // Closing the device stops the callback, and must come before the queue and mutex that it uses
    // are destroyed.
    ~SoundCardInput() override {
        const QuietStandardError quiet;
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    SoundCardInput(const SoundCardInput&) = delete;
    SoundCardInput& operator=(const SoundCardInput&) = delete;

    int sampleRate() const override { return rate_; }
    std::optional<uint64_t> length() const override { return std::nullopt; }

    // Waits until there is audio or an interrupt, then gives what is queued, up to count, without
    // waiting to fill the buffer. After an interrupt it still hands out what is queued and returns
    // 0 once the queue is empty.
    std::size_t read(float* out, std::size_t count) override {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [&] { return !queue_.empty() || interrupted_; });
        const std::size_t n = std::min(count, queue_.size());
        std::copy_n(queue_.begin(), n, out);
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
        return n;
    }

    // Relaxed order is enough for a bare count: no other data is published through it.
    uint64_t overruns() const override { return overruns_.load(std::memory_order_relaxed); }

    // The flag is set under the lock; otherwise a reader that had just tested it could miss the
    // notification and sleep on. It is not reset, so later reads do not block either.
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
        // length is in bytes; with one channel, 2048 bytes are 512 samples.
        const std::size_t count = static_cast<std::size_t>(length) / sizeof(float);
        const std::lock_guard<std::mutex> lock(input.mutex_);
        input.queue_.insert(input.queue_.end(), samples, samples + count);
        // The oldest samples go, so that the receiver stays near the present: with a limit of
        // 110250, a queue of 110500 loses its first 250. This counts as one overrun, however many
        // samples are dropped.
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

// The names are copies in strings, so they outlast the shutdown that balances StartAudio.
std::vector<std::string> listCards() {
    StartAudio("--list-audio");
    std::vector<std::string> names = CaptureDeviceNames();
    const QuietStandardError quiet;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return names;
}

std::unique_ptr<AudioInput> openCard(const std::string& deviceName) {
    return std::make_unique<SoundCardInput>(deviceName);
}

}  // namespace
}  // namespace radio

// The linkage specification gives this const object external linkage and a plain name, which must
// stay equal to kSoundCardEntrySymbol for the program to find it.
extern "C" const radio::SoundCardEntry sstv_sound_card_entry{&radio::listCards, &radio::openCard};

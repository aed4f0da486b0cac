#include "radio/demodulated_source.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>

namespace radio {
namespace {

// The first of count packed outputs that is a picture start, or count: eight at a time.
std::size_t FirstStart(const uint8_t* packed, std::size_t count) {
    constexpr uint8_t kStart = PackOutputs({0, 1, 0});
    constexpr uint64_t kStartInEveryByte = kStart * uint64_t{0x0101010101010101};
    std::size_t i = 0;
    for (uint64_t eight = 0; i + sizeof eight <= count; i += sizeof eight) {
        std::memcpy(&eight, packed + i, sizeof eight);
        if ((eight & kStartInEveryByte) != 0) {
            break;
        }
    }
    while (i < count && (packed[i] & kStart) == 0) {
        ++i;
    }
    return i;
}

// Samples read and demodulated at a time: a file in large blocks, for fewer reads and wake-ups;
// a live input in small ones, so that its ring stays short.
constexpr size_t kFileBlock = 4096;
constexpr size_t kLiveBlock = 1024;
// A pipelined receiver that has caught up with the reader waits until it is this far ahead.
constexpr uint64_t kWakeLeadBlocks = 4;
// The timer input clock as a fraction: 1,193,181.6 Hz = 5,965,908 / 5.
constexpr uint64_t kClockNumerator = 5965908;
constexpr uint64_t kClockDenominator = 5;
// The look-ahead decides a picture once it is over: the longest lasts 96 s.
constexpr double kReadAheadSeconds = 104;
constexpr double kLiveBufferSeconds = 2;
constexpr double kOnDemandSeconds = 1;
// Real time reads the ring in the timer signal's handler, which must not wake a thread: the
// reader looks for room again after a nap instead.
constexpr std::chrono::milliseconds kReaderNap{2};
// A file in real time is read seconds ahead; a longer nap spares the wake-ups and costs nothing.
constexpr std::chrono::milliseconds kReadAheadNap{50};
constexpr unsigned kFigureSlotShift = 8;  // 256 samples share their figures
// Figures packed into 64 bits: hundredths of a dB or Hz in 16 bits each, and the lock.
constexpr double kFigureScale = 100;
constexpr int kFieldBits = 16;
constexpr uint64_t kFieldMask = 0xFFFF;
constexpr uint64_t kLockedBit = uint64_t{1} << 48;

uint64_t PackField(double value) {
    const double scaled = std::clamp(std::round(value * kFigureScale), -32768.0, 32767.0);
    return static_cast<uint64_t>(static_cast<uint16_t>(static_cast<int16_t>(scaled)));
}

double UnpackField(uint64_t packed, int field) {
    const auto raw =
        static_cast<int16_t>(static_cast<uint16_t>((packed >> (field * kFieldBits)) & kFieldMask));
    return raw / kFigureScale;
}

uint64_t PackFigures(const SignalFigures& f) {
    return PackField(f.levelDbfs) | PackField(f.snrDb) << kFieldBits |
           PackField(f.offsetHz) << (2 * kFieldBits) | (f.syncLocked ? kLockedBit : 0);
}

SignalFigures UnpackFigures(uint64_t packed) {
    return {UnpackField(packed, 0), UnpackField(packed, 1), UnpackField(packed, 2),
            (packed & kLockedBit) != 0};
}
// A receiver waiting for a slow pipe looks for a stop signal this often.
constexpr std::chrono::milliseconds kWaitNap{20};

uint64_t PowerOfTwoAbove(double samples) {
    uint64_t size = 1;
    while (static_cast<double>(size) < samples) {
        size <<= 1;
    }
    return size;
}

// The reader is a worker: every signal that comes from outside (the machine's timer, Ctrl-C,
// SIGTERM) belongs to the main thread. Signals that a fault raises stay open, as they must.
void BlockAsynchronousSignals() {
    sigset_t set;
    sigfillset(&set);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT}) {
        sigdelset(&set, fault);
    }
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// count values to the ring from position `at` on, in the one or two pieces that its end leaves.
template <typename T>
void CopyIntoRing(const T* from, size_t count, T* ring, uint64_t at, uint64_t size) {
    const auto start = static_cast<size_t>(at & (size - 1));
    const size_t first = std::min<size_t>(count, static_cast<size_t>(size) - start);
    std::copy_n(from, first, ring + start);
    std::copy_n(from + first, count - first, ring);
}

size_t BlockFor(Pacing pacing) {
    return pacing == Pacing::Live || pacing == Pacing::Piped ? kLiveBlock : kFileBlock;
}

double RingSeconds(Pacing pacing) {
    switch (pacing) {
        case Pacing::ReadAhead:
        case Pacing::Pipelined:
            return kReadAheadSeconds;
        case Pacing::Live:
        case Pacing::Piped:
            return kLiveBufferSeconds;
        case Pacing::OnDemand:
            break;
    }
    return kOnDemandSeconds;
}

}  // namespace

DemodulatedSource::DemodulatedSource(std::unique_ptr<AudioInput> input,
                                     DemodulatedSourceOptions options)
    : input_(std::move(input)),
      options_(options),
      rate_(static_cast<uint64_t>(input_->sampleRate())),
      demodulator_(input_->sampleRate()),
      blockSize_(BlockFor(options.pacing)),
      audio_(blockSize_),
      block_(blockSize_),
      flushLeft_(demodulator_.delaySamples()),
      ringSize_(PowerOfTwoAbove(RingSeconds(options.pacing) * static_cast<double>(rate_) +
                                4 * static_cast<double>(blockSize_))),
      ringMask_(ringSize_ - 1),
      ring_(std::make_unique_for_overwrite<uint8_t[]>(ringSize_)),
      audioRing_(options.keepAudio ? std::make_unique_for_overwrite<float[]>(ringSize_) : nullptr),
      meter_(input_->sampleRate()),
      figureSlotCount_(ringSize_ >> kFigureSlotShift),
      figureSlots_(std::make_unique_for_overwrite<uint64_t[]>(figureSlotCount_)),
      jitterSamples_(std::llround(options.jitterSeconds * static_cast<double>(rate_))) {
    if (const std::optional<uint64_t> length = input_->length()) {
        knownLength_ = *length + demodulator_.delaySamples();
    }
    if (options_.pacing == Pacing::ReadAhead || options_.pacing == Pacing::Pipelined) {
        lookahead_.emplace(static_cast<double>(rate_));
    }
    if (options_.pacing != Pacing::OnDemand &&
        (options_.pacing != Pacing::Pipelined || options_.readerThread)) {
        reader_ = std::thread(&DemodulatedSource::runReader, this);
    }
}

DemodulatedSource::~DemodulatedSource() {
    stop_.store(true);
    roomWait_.notify();
    input_->interrupt();
    if (reader_.joinable()) {
        reader_.join();
    }
}

uint64_t DemodulatedSource::sampleAt(pc::MachineTime t) const {
    return t * rate_ * kClockDenominator / kClockNumerator;
}

pc::MachineTime DemodulatedSource::timeOfSample(uint64_t n) const {
    const uint64_t perRate = rate_ * kClockDenominator;
    return (n * kClockNumerator + perRate - 1) / perRate;
}

bool DemodulatedSource::produce() {
    size_t count = input_->read(audio_.data(), blockSize_);
    if (count == 0) {
        // The input has ended: zeros push its last samples through the demodulator.
        if (flushLeft_ == 0) {
            publishPictures(true);
            ended_.store(true, std::memory_order_release);
            notifyReceiver();
            return false;
        }
        count = std::min(flushLeft_, blockSize_);
        std::fill_n(audio_.begin(), count, 0.0f);
        flushLeft_ -= count;
    }
    demodulator_.process(audio_.data(), count, block_.data());
    meter_.measure(audio_.data(), block_.data(), count);
    const uint64_t w = written_.load(std::memory_order_relaxed);
    CopyIntoRing(block_.data(), count, ring_.get(), w, ringSize_);
    if (audioRing_) {
        CopyIntoRing(audio_.data(), count, audioRing_.get(), w, ringSize_);
    }
    const uint64_t figures = PackFigures({meter_.levelDbfs(), demodulator_.snrDb(),
                                          demodulator_.tuningOffsetHz(), meter_.syncLocked()});
    const uint64_t slotMask = figureSlotCount_ - 1;
    for (uint64_t slot = w >> kFigureSlotShift; slot <= (w + count - 1) >> kFigureSlotShift;
         ++slot) {
        std::atomic_ref(figureSlots_[slot & slotMask]).store(figures, std::memory_order_relaxed);
    }
    written_.store(w + count, std::memory_order_release);
    if (lookahead_) {
        lookahead_->feed(block_.data(), count,
                         {true, demodulator_.snrDb(), demodulator_.tuningOffsetHz()});
        publishPictures(false);
    }
    notifyReceiver();
    return true;
}

void DemodulatedSource::notifyReceiver() {
    // Only a pipelined receiver waits; the others may read in the timer signal's handler. It is
    // woken once what it waits for is there, not for every block on the way.
    if (options_.pacing != Pacing::Pipelined) {
        return;
    }
    // What was written is seen by a receiver that names its wait after this, or its wait here.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (ended_.load(std::memory_order_acquire) ||
        written_.load(std::memory_order_relaxed) > wakeWritten_.load() ||
        settled_.load(std::memory_order_relaxed) >= wakeSettled_.load()) {
        dataWait_.notify();
    }
}

void DemodulatedSource::publishPictures(bool ended) {
    if (!lookahead_) {
        return;
    }
    if (ended) {
        lookahead_->finish();
    }
    if (lookahead_->revision() != publishedRevision_) {
        publishedRevision_ = lookahead_->revision();
        const std::vector<FoundPicture>& found = lookahead_->pictures();
        const std::lock_guard<std::mutex> lock(picturesMutex_);
        const uint64_t delay = demodulator_.delaySamples();
        pictures_.resize(found.size());
        // From the first that may have changed since: one decided before its end is kept up to
        // date.
        for (std::size_t i = publishedEnded_; i < found.size(); ++i) {
            // The outputs come the demodulator's delay after the input.
            const FoundPicture& f = found[i];
            pictures_[i] = {timeOfSample(f.begin),
                            timeOfSample(f.begin > delay ? f.begin - delay : 0),
                            f.mode,
                            f.lines,
                            f.certain,
                            f.measures};
        }
        publishedEnded_ = lookahead_->ended();
    }
    settled_.store(lookahead_->settledBefore(), std::memory_order_release);
}

std::vector<PictureAhead> DemodulatedSource::picturesFound() const {
    const std::lock_guard<std::mutex> lock(picturesMutex_);
    return pictures_;
}

std::optional<PictureAhead> DemodulatedSource::pictureAhead(std::size_t index,
                                                            pc::MachineTime before) {
    if (!lookahead_) {
        return std::nullopt;
    }
    const uint64_t n = sampleAt(before);
    if (options_.pacing == Pacing::Pipelined) {
        wakeSettled_.store(n);
        waitForReader([&] { return settled_.load(std::memory_order_acquire) >= n; });
        wakeSettled_.store(kNobodyWaits);
    }
    const std::lock_guard<std::mutex> lock(picturesMutex_);
    if (index < pictures_.size() && pictures_[index].begin < before) {
        return pictures_[index];
    }
    return std::nullopt;
}

void DemodulatedSource::runReader() {
    BlockAsynchronousSignals();
    const uint64_t room = ringSize_ - 2 * blockSize_;
    while (!stop_.load(std::memory_order_relaxed)) {
        if (options_.pacing != Pacing::Live &&
            written_.load(std::memory_order_relaxed) >
                wanted_.load(std::memory_order_relaxed) + room - blockSize_) {
            // Far enough ahead: what comes next would overwrite what outputsAt may still read.
            if (options_.pacing == Pacing::Pipelined) {
                roomWait_.waitUntil([&] {
                    return stop_.load() || written_.load(std::memory_order_relaxed) <=
                                               wanted_.load() + room - blockSize_;
                });
            } else {
                std::this_thread::sleep_for(options_.pacing == Pacing::ReadAhead ? kReadAheadNap
                                                                                 : kReaderNap);
            }
            continue;
        }
        if (!produce()) {
            break;
        }
    }
}

template <typename Ready>
void DemodulatedSource::waitForReader(Ready ready) {
    // Blocked, not spinning: the reader wakes this when it has written a block. A slow pipe may
    // keep it waiting, so the wait looks up now and then for what may end it.
    const auto done = [&] { return ended_.load(std::memory_order_acquire) || ready(); };
    if (!reader_.joinable()) {
        // No reader of its own: this thread reads as far as wanted, as the reader would, never
        // over what outputsAt may still read.
        const uint64_t room = ringSize_ - 2 * blockSize_;
        while (!done() && written_.load(std::memory_order_relaxed) <=
                              wanted_.load(std::memory_order_relaxed) + room - blockSize_) {
            produce();
        }
        return;
    }
    while (!dataWait_.waitFor(done, kWaitNap)) {
        if (options_.whileWaiting) {
            options_.whileWaiting();
        }
    }
}

int64_t DemodulatedSource::liveSample(uint64_t n, uint64_t written) {
    const auto w = static_cast<int64_t>(written);
    const auto time = static_cast<int64_t>(n);
    const bool piped = options_.pacing == Pacing::Piped;
    if (!anchored_) {
        // A jitter buffer behind the newest sample; a pipe that has more already starts at its
        // first sample, so that none is lost.
        anchored_ = true;
        anchor_ = piped ? std::min<int64_t>(0, w - jitterSamples_) : w - jitterSamples_;
    }
    int64_t at = anchor_ + time;
    const bool dry = at >= w && !ended_.load(std::memory_order_acquire);
    if (dry) {
        // The producer has fallen behind our clock: wait a buffer's time. A pipe then goes on
        // with the sample it stopped at, a sound card with the newest less a buffer.
        if (piped) {
            resumeAt_ = at;
            anchor_ = at - jitterSamples_ - time;
        } else {
            anchor_ = w - jitterSamples_ - time;
        }
        at = anchor_ + time;
    } else if (!piped && w - at > static_cast<int64_t>(ringSize_ / 2)) {
        // A sound card faster than our clock: the oldest audio is given up.
        overruns_.fetch_add(1, std::memory_order_relaxed);
        anchor_ = w - jitterSamples_ - time;
        at = anchor_ + time;
    }
    publishedAnchor_.store(anchor_, std::memory_order_relaxed);
    return at < resumeAt_ ? -1 : at;
}

DemodulatorOutputs DemodulatedSource::outputsAt(pc::MachineTime t) {
    // A decode's pacing first, on a path of its own: it is taken at every tick.
    const uint64_t n = sampleAt(t);
    return options_.pacing == Pacing::Pipelined ? pipelinedOutputsAt(n) : unpipelinedOutputsAt(n);
}

void DemodulatedSource::produceBeyond(uint64_t n) {
    while (!ended_.load(std::memory_order_relaxed) &&
           written_.load(std::memory_order_relaxed) <= n) {
        produce();
    }
}

// Out of line, so that the pipelined path needs none of the frame that this one does.
__attribute__((noinline)) DemodulatorOutputs DemodulatedSource::unpipelinedOutputsAt(uint64_t n) {
    if (options_.pacing == Pacing::OnDemand) {
        produceBeyond(n);
    }
    const uint64_t w = written_.load(std::memory_order_acquire);
    if (options_.pacing == Pacing::Live || options_.pacing == Pacing::Piped) {
        const int64_t at = liveSample(n, w);
        if (at < 0) {
            return {};
        }
        n = static_cast<uint64_t>(at);
    }
    wanted_.store(n);
    if (n >= w || w - n > ringSize_ - blockSize_) {
        return {};
    }
    return UnpackOutputs(ring_[n & ringMask_]);
}

// Out of line, so that the path taken at nearly every tick needs no frame of its own.
__attribute__((noinline)) void DemodulatedSource::catchUpWithReader(uint64_t n) {
    // Told first what is wanted, the reader never waits for room while this waits for it.
    wanted_.store(n);
    roomWait_.notify();
    // Woken once the reader is some blocks ahead, not for every block: fewer wake-ups, and a
    // receiver on the reader's core lets it run longer at a time.
    const uint64_t last = knownLength_ ? *knownLength_ - 1 : UINT64_MAX;
    const uint64_t target = std::max(n, std::min(n + kWakeLeadBlocks * blockSize_, last));
    wakeWritten_.store(target);
    waitForReader([&] { return written_.load(std::memory_order_acquire) > target; });
    wakeWritten_.store(kNobodyWaits);
    seenWritten_ = written_.load(std::memory_order_acquire);
    inputOver_ = n >= seenWritten_;  // the wait ended only because the input did
    tellAt_ = n + blockSize_;
}

void DemodulatedSource::pipelinedAskFor(uint64_t n) {
    // Asked once a tick or a run of ticks: only where the reader has not yet got so far does
    // this wait, and the reader hears of the receiver's progress once a block, not at every
    // sample.
    if (n >= seenWritten_ && !inputOver_) {
        catchUpWithReader(n);
    } else {
        wanted_.store(n, std::memory_order_relaxed);
        if (n >= tellAt_) {
            tellAt_ = n + blockSize_;
            roomWait_.notify();
        }
    }
}

DemodulatorOutputs DemodulatedSource::pipelinedOutputsAt(uint64_t n) {
    pipelinedAskFor(n);
    if (n >= seenWritten_ || seenWritten_ - n > ringSize_ - blockSize_) {
        return {};  // past the end of the input
    }
    return UnpackOutputs(ring_[n & ringMask_]);
}

std::size_t DemodulatedSource::outputsOnTicks(pc::MachineTime t, uint32_t step, std::size_t count,
                                              uint8_t* packed) {
    // Live audio plays when it is asked for; a sound card or a pipe gives one tick at a time.
    if (isLive() || count <= 1) {
        packed[0] = PackOutputs(outputsAt(t));
        return 1;
    }
    // Each tick's sample, the division done once: n = x / kClockNumerator, x stepping on by
    // step * rate * denominator.
    const uint64_t perCycle = rate_ * kClockDenominator;
    const uint64_t x = t * perCycle;
    const uint64_t stepX = uint64_t{step} * perCycle;
    uint64_t n = x / kClockNumerator;
    uint64_t rest = x % kClockNumerator;
    const uint64_t stepN = stepX / kClockNumerator;
    const uint64_t stepRest = stepX % kClockNumerator;
    const uint64_t last = sampleAt(t + uint64_t{step} * (count - 1));
    // Up to the run's last sample, as far as the reader has got: a decode waits for it, a file
    // in real time gives what is there now.
    uint64_t written = 0;
    if (options_.pacing == Pacing::Pipelined) {
        pipelinedAskFor(last);
        written = seenWritten_;
    } else {
        if (options_.pacing == Pacing::OnDemand) {
            produceBeyond(last);
        }
        written = written_.load(std::memory_order_acquire);
        wanted_.store(last);
    }
    if (n < written && written - n > ringSize_ - blockSize_) {
        packed[0] = 0;  // overwritten already
        return 1;
    }
    // Where the reader has not got yet, a file in real time stops; a decode has come to the end
    // of the input, where the outputs are 0.
    const bool stopAtUnwritten = options_.pacing == Pacing::ReadAhead;
    for (std::size_t k = 0; k < count; ++k) {
        if (n < written) {
            packed[k] = ring_[n & ringMask_];
        } else if (stopAtUnwritten && k > 0) {
            return k;
        } else {
            packed[k] = 0;
        }
        n += stepN;
        rest += stepRest;
        if (rest >= kClockNumerator) {
            rest -= kClockNumerator;
            ++n;
        }
    }
    return count;
}

SignalFigures DemodulatedSource::figures() const {
    const uint64_t n =
        std::min(wanted_.load(std::memory_order_relaxed), written_.load(std::memory_order_acquire));
    if (n == 0) {
        return UnpackFigures(0);  // nothing measured yet
    }
    const uint64_t slot = (n - 1) >> kFigureSlotShift;
    return UnpackFigures(std::atomic_ref(figureSlots_[slot & (figureSlotCount_ - 1)])
                             .load(std::memory_order_relaxed));
}

size_t DemodulatedSource::recentAudio(float* out, size_t count) const {
    // The outputs lag their audio by the demodulator's delay.
    const uint64_t delay = demodulator_.delaySamples();
    const uint64_t n =
        std::min(wanted_.load(std::memory_order_relaxed), written_.load(std::memory_order_acquire));
    const uint64_t end = n > delay ? n - delay : 0;
    const size_t have =
        audioRing_ ? static_cast<size_t>(std::min<uint64_t>(count, end)) : size_t{0};
    for (size_t i = 0; i < have; ++i) {
        out[i] = audioRing_[(end - have + i) & ringMask_];
    }
    return have;
}

uint64_t DemodulatedSource::overruns() const {
    return overruns_.load(std::memory_order_relaxed) + input_->overruns();
}

bool DemodulatedSource::startMayComeFrom(pc::MachineTime t) {
    if (options_.pacing != Pacing::Pipelined || reader_.joinable()) {
        return true;
    }
    const uint64_t n = sampleAt(t);
    if (startFoundAt_ && *startFoundAt_ >= n) {
        return true;
    }
    // As far as the ring holds beside what the receiver may still ask for.
    const uint64_t room = ringSize_ - 2 * blockSize_;
    while (!ended_.load(std::memory_order_relaxed) &&
           written_.load(std::memory_order_relaxed) + blockSize_ <= n + room) {
        produce();
    }
    if (!ended_.load(std::memory_order_relaxed)) {
        return true;
    }
    const uint64_t w = written_.load(std::memory_order_relaxed);
    // Piece by piece up to where the ring wraps.
    for (uint64_t i = std::max(n, startsLookedTo_); i < w;) {
        const uint64_t piece = std::min(w, (i | ringMask_) + 1) - i;
        const std::size_t at = FirstStart(ring_.get() + (i & ringMask_), piece);
        if (at < piece) {
            startFoundAt_ = i + at;
            return true;
        }
        i += piece;
    }
    startsLookedTo_ = w;
    return false;
}

std::optional<pc::MachineTime> DemodulatedSource::endTime() const {
    if (isLive()) {
        if (!ended_.load(std::memory_order_acquire)) {
            return std::nullopt;
        }
        const int64_t left = static_cast<int64_t>(written_.load(std::memory_order_acquire)) -
                             publishedAnchor_.load(std::memory_order_relaxed);
        return timeOfSample(static_cast<uint64_t>(std::max<int64_t>(left, 0)));
    }
    if (ended_.load(std::memory_order_acquire)) {
        return timeOfSample(written_.load(std::memory_order_acquire));
    }
    if (knownLength_) {
        return timeOfSample(*knownLength_);
    }
    return std::nullopt;
}

}  // namespace radio

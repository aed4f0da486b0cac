#pragma once
// A signal source that runs audio through the software demodulator.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "radio/audio_input.h"
#include "radio/demodulator.h"
#include "radio/picture_lookahead.h"
#include "radio/signal_meter.h"
#include "radio/signal_monitor.h"
#include "radio/signal_source.h"
#include "radio/wait_point.h"

namespace radio {

enum class Pacing {
    // Demodulates in outputsAt as far as asked: virtual time, or any input that needs no system
    // call (the encoder), which is then safe in the timer signal's handler.
    OnDemand,
    // A thread reads and demodulates ahead of outputsAt, which only reads a ring and so may run
    // in the timer signal's handler: a file in real time.
    ReadAhead,
    // As ReadAhead, but outputsAt waits for the thread where it has not got so far: a file in
    // virtual time, demodulated on another core while the receiver runs. Both look ahead for
    // the pictures in the signal, a whole picture before the receiver.
    Pipelined,
    // A thread takes the audio as it comes, dropping the oldest when outputsAt falls behind;
    // outputsAt reads it a jitter buffer behind the newest sample: a sound card, which cannot
    // wait. Every drop counts as an overrun.
    Live,
    // As Live, but the thread reads only while the ring has room, so a pipe waits for the
    // receiver and nothing is dropped; where the pipe falls behind, outputsAt pauses for a
    // jitter buffer and goes on where it was: a pipe in real time.
    Piped,
};

struct DemodulatedSourceOptions {
    Pacing pacing = Pacing::OnDemand;
    double jitterSeconds = 0.1;  // Live and Piped
    // Whether recentAudio is asked (a spectrum or waterfall is shown); without, the audio is
    // not kept beside the outputs.
    bool keepAudio = true;
    // Called again and again while outputsAt waits for the reader (Pipelined); it may throw to
    // end the wait, as a stop signal does.
    std::function<void()> whileWaiting = {};
    // Pipelined: whether the reading and demodulating ahead runs on a thread of its own. Without,
    // the receiver's own thread does it where it would wait: for an input whose reads never
    // wait long (a regular file), the receiver mostly waits for the reader anyway, and handing
    // the work across cores costs more than the little that runs side by side.
    bool readerThread = true;
};

class DemodulatedSource : public SignalSource, public SignalMonitor {
public:
    DemodulatedSource(std::unique_ptr<AudioInput> input, DemodulatedSourceOptions options = {});
    ~DemodulatedSource() override;
    DemodulatedSource(const DemodulatedSource&) = delete;
    DemodulatedSource& operator=(const DemodulatedSource&) = delete;

    DemodulatorOutputs outputsAt(pc::MachineTime t) override;
    std::size_t outputsOnTicks(pc::MachineTime t, uint32_t step, std::size_t count,
                               uint8_t* packed) override;
    std::optional<pc::MachineTime> endTime() const override;
    const SignalMonitor* monitor() const override { return this; }

    // At the sample that outputsAt read last; from any thread.
    SignalFigures figures() const override;
    size_t recentAudio(float* out, size_t count) const override;
    int sampleRate() const override { return static_cast<int>(rate_); }
    bool isLive() const override {
        return options_.pacing == Pacing::Live || options_.pacing == Pacing::Piped;
    }
    uint64_t overruns() const override;
    bool looksAhead() const override { return lookahead_.has_value(); }
    std::optional<PictureAhead> pictureAhead(std::size_t index, pc::MachineTime before) override;
    std::vector<PictureAhead> picturesFound() const override;
    // Told where this thread demodulates the input itself, to its end as far as the ring holds:
    // so the answer is the same whenever it is asked.
    bool startMayComeFrom(pc::MachineTime t) override;

private:
    // Reads and demodulates one block into the ring; false once the input has ended.
    bool produce();
    void runReader();
    uint64_t sampleAt(pc::MachineTime t) const;
    DemodulatorOutputs pipelinedOutputsAt(uint64_t n);
    // Pipelined: tells the reader that sample n is wanted, waiting where it has not got so far.
    void pipelinedAskFor(uint64_t n);
    // OnDemand: demodulates until sample n is written or the input has ended.
    void produceBeyond(uint64_t n);
    // Every other pacing.
    DemodulatorOutputs unpipelinedOutputsAt(uint64_t n);
    // Pipelined: waits until the reader has written beyond sample n, or the input has ended.
    void catchUpWithReader(uint64_t n);
    // Live and Piped: the sample that plays at sample time n of the source, or -1 for none.
    int64_t liveSample(uint64_t n, uint64_t written);
    // Waits for the reader until ready() holds or the input has ended.
    template <typename Ready>
    void waitForReader(Ready ready);
    void publishPictures(bool ended);
    void notifyReceiver();
    pc::MachineTime timeOfSample(uint64_t n) const;

    std::unique_ptr<AudioInput> input_;
    DemodulatedSourceOptions options_;
    uint64_t rate_;
    Demodulator demodulator_;
    size_t blockSize_;
    std::vector<float> audio_;
    std::vector<uint8_t> block_;
    size_t flushLeft_;  // zeros still to feed after the end, so the last outputs come out

    // Left unwritten until the reader fills them: a short input touches only what it uses.
    uint64_t ringSize_;
    uint64_t ringMask_;
    std::unique_ptr<uint8_t[]> ring_;
    // Beside the outputs: the audio they came from (when kept), and the figures of every slot of
    // samples (packed, so that a reader on another thread never sees half of them; atomic
    // references, so that they too are left untouched until written).
    std::unique_ptr<float[]> audioRing_;
    SignalMeter meter_;
    uint64_t figureSlotCount_;
    std::unique_ptr<uint64_t[]> figureSlots_;
    std::atomic<uint64_t> written_{0};
    std::atomic<uint64_t> wanted_{0};  // the newest sample outputsAt has asked for
    // Pipelined, the receiver's own: written up to here when last looked, whether that was all,
    // and from which sample on the reader is told of its progress again (once a block).
    uint64_t seenWritten_ = 0;
    bool inputOver_ = false;
    uint64_t tellAt_ = 0;
    std::atomic<bool> ended_{false};
    std::atomic<bool> stop_{false};
    std::optional<uint64_t> knownLength_;
    // startMayComeFrom's: the first start output found at or after a sample asked for, and how
    // far the outputs have been looked through for one.
    std::optional<uint64_t> startFoundAt_;
    uint64_t startsLookedTo_ = 0;
    WaitPoint dataWait_;  // the receiver waits for the reader
    // What the receiver waits for: written beyond, or settled up to, this sample.
    static constexpr uint64_t kNobodyWaits = UINT64_MAX;
    std::atomic<uint64_t> wakeWritten_{kNobodyWaits};
    std::atomic<uint64_t> wakeSettled_{kNobodyWaits};
    WaitPoint roomWait_;  // the reader waits for room in the ring

    std::optional<PictureLookahead> lookahead_;  // the reader's
    std::atomic<uint64_t> settled_{0};           // the look-ahead is sure before this sample
    uint64_t publishedRevision_ = 0;  // the reader's: the look-ahead's revision last published
    std::size_t publishedEnded_ = 0;  // and how many of its pictures were over then
    mutable std::mutex picturesMutex_;
    std::vector<PictureAhead> pictures_;

    // Live: the sample that plays at source time 0, set at the first read; may be negative.
    bool anchored_ = false;
    int64_t anchor_ = 0;
    int64_t jitterSamples_;
    std::atomic<int64_t> publishedAnchor_{0};
    int64_t resumeAt_ = 0;  // Piped: nothing plays before this sample after a pause
    std::atomic<uint64_t> overruns_{0};

    std::thread reader_;
};

}  // namespace radio

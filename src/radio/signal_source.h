#pragma once
// What the demodulator delivers: its three outputs as a function of source time.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/machine.h"
#include "radio/signal_monitor.h"

namespace radio {

// Four bytes with its padding, so that it is returned in a register and built there, not
// assembled in memory and read back at every tick.
struct alignas(4) DemodulatorOutputs {
    uint8_t sync = 0;   // line sync: 1 while the sync tone is present
    uint8_t start = 0;  // picture start
    uint8_t level = 0;  // brightness 0 to 15
};

// What the demodulator measured of a picture's signal; unknown for a line script.
struct SignalMeasures {
    bool known = false;
    double snrDb = 0;
    double offsetHz = 0;
};

// A picture that a source's look-ahead found in its signal.
struct PictureAhead {
    pc::MachineTime begin = 0;       // source time at which its start tone begins
    pc::MachineTime inputBegin = 0;  // the same within the input, before the demodulator's delay
    int mode = -1;                   // 0 to 5; -1 when too few lines followed the start to tell
    int lines = 0;                   // sent lines seen, the start tone's line counted
    bool certain = false;            // false: broken off where a longer mode would hold it too
    SignalMeasures measures;
};

// Source time is machine time since the source started (the first read of the modem-status
// register), in timer input cycles.
class SignalSource {
public:
    virtual ~SignalSource() = default;
    // The outputs at source time t. Calls come with non-decreasing t, or ask again for a time
    // that outputsOnTicks gave.
    virtual DemodulatorOutputs outputsAt(pc::MachineTime t) = 0;
    // The outputs at up to count source times t, t + step, t + 2 step, ... into packed, each in
    // the byte that PackOutputs makes of it; returns how many it gave: at least the first,
    // outputsAt(t). A source gives the later ones only where it knows now what they will be; one
    // whose outputs depend on when it is asked (live audio) gives one. A later call may ask again
    // for the times an earlier one gave.
    virtual std::size_t outputsOnTicks(pc::MachineTime t, uint32_t step, std::size_t count,
                                       uint8_t* packed);
    // The source time at which the input ends, once known (it does not change after); nullopt
    // while it goes on.
    virtual std::optional<pc::MachineTime> endTime() const = 0;
    // A live source can only keep pace with real time.
    virtual bool isLive() const { return false; }
    // Figures and audio for the user, where the source has them (not a line script).
    virtual const SignalMonitor* monitor() const { return nullptr; }
    // How often a live input delivered faster than it was read, so that audio was lost.
    virtual uint64_t overruns() const { return 0; }
    // Whether pictureAhead finds pictures.
    virtual bool looksAhead() const { return false; }
    // The index-th picture found, counting from 0, if its start tone begins before source time
    // `before`; a source that reads ahead of the receiver waits until it is sure of every
    // picture that begins before then.
    virtual std::optional<PictureAhead> pictureAhead(std::size_t index, pc::MachineTime before) {
        (void)index;
        (void)before;
        return std::nullopt;
    }
    // Every picture found so far, as it stands now (a picture's lines and measures are complete
    // once it is over); without waiting.
    virtual std::vector<PictureAhead> picturesFound() const { return {}; }
    // Whether a picture start may come at or after source time t: false only where the source
    // can tell every output up to its end, and none of them is a start.
    virtual bool startMayComeFrom(pc::MachineTime t) {
        (void)t;
        return true;
    }
};

// One capture tick: the timer divisor of every SSTV mode.
constexpr uint32_t kCaptureTickCycles = 524;

}  // namespace radio

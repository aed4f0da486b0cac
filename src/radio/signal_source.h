#pragma once
// What the demodulator delivers: its three outputs as a function of source time.
#include <cstdint>
#include <optional>

#include "platform/machine.h"
#include "radio/signal_monitor.h"

namespace radio {

struct DemodulatorOutputs {
    uint8_t sync = 0;   // line sync: 1 while the sync tone is present
    uint8_t start = 0;  // picture start
    uint8_t level = 0;  // brightness 0 to 15
};

// Source time is machine time since the source started (the first read of the modem-status
// register), in timer input cycles.
class SignalSource {
public:
    virtual ~SignalSource() = default;
    // The outputs at source time t. Calls come with non-decreasing t.
    virtual DemodulatorOutputs outputsAt(pc::MachineTime t) = 0;
    // The source time at which the input ends, once known (it does not change after); nullopt
    // while it goes on.
    virtual std::optional<pc::MachineTime> endTime() const = 0;
    // A live source can only keep pace with real time.
    virtual bool isLive() const { return false; }
    // Figures and audio for the user, where the source has them (not a line script).
    virtual const SignalMonitor* monitor() const { return nullptr; }
    // How often a live input delivered faster than it was read, so that audio was lost.
    virtual uint64_t overruns() const { return 0; }
};

// One capture tick: the timer divisor of every SSTV mode.
constexpr uint32_t kCaptureTickCycles = 524;

}  // namespace radio

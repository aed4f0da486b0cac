#pragma once
// A transmission delivered as an ideal demodulator would: exact outputs, no delay, no noise.
#include <optional>

#include "radio/signal_source.h"
#include "radio/transmission.h"

namespace radio {

struct IdealSourceOptions {
    // Silence before the start tone, so that the receiver has set up its mode first.
    double leadInSeconds = 0.5;
    // Unset: the picture comes once. Set: a new picture begins on every multiple of this many
    // seconds that is free, i.e. the period is the shortest multiple of it that holds the lead-in
    // and the whole picture; between pictures the outputs are 0, 0, 0.
    std::optional<double> repeatEverySeconds;
};

class IdealSource : public SignalSource {
public:
    explicit IdealSource(Transmission transmission, IdealSourceOptions options = {});

    DemodulatorOutputs outputsAt(pc::MachineTime t) override;
    std::size_t outputsOnTicks(pc::MachineTime t, uint32_t step, std::size_t count,
                               uint8_t* packed) override;
    std::optional<pc::MachineTime> endTime() const override;

    // Send units from one picture's lead-in to the next; 0 when the picture comes once.
    SendTime period() const { return period_; }
    SendTime leadIn() const { return leadIn_; }

private:
    Transmission transmission_;
    SendTime leadIn_;
    SendTime period_ = 0;
};

}  // namespace radio

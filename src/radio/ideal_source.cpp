/*
 * Answers each read by converting machine time to send time, folding it into one period if the
 * picture repeats, and asking the transmission for the outputs at that point after the lead-in.
 * Nothing changes after construction, so reads may come in any order.
 */
#include "radio/ideal_source.h"

#include <cmath>
#include <stdexcept>

#include "radio/tick_runs.h"

namespace radio {
namespace {

SendTime UnitsOf(double seconds) {
    return static_cast<SendTime>(std::llround(seconds * static_cast<double>(kSendUnitsPerSecond)));
}

}  // namespace

IdealSource::IdealSource(Transmission transmission, IdealSourceOptions options)
    : transmission_(std::move(transmission)), leadIn_(UnitsOf(options.leadInSeconds)) {
    if (leadIn_ < 0) {
        throw std::invalid_argument("negative lead-in");
    }
    if (options.repeatEverySeconds) {
        const SendTime step = UnitsOf(*options.repeatEverySeconds);
        if (step <= 0) {
            // Tested after rounding to whole units, so an interval too short to reach one unit is
            // refused as well.
            throw std::invalid_argument("repeat interval must be positive");
        }
        period_ = PeriodOnGrid(leadIn_ + transmission_.duration(), step);
    }
}

DemodulatorOutputs IdealSource::outputsAt(pc::MachineTime t) {
    SendTime u = SendTimeFromMachineTime(t);
    if (period_ > 0) {
        u %= period_;
    }
    // Negative during the lead-in, and past the picture's duration in the gap before the next one;
    // the transmission is asked there too.
    return transmission_.outputsAt(u - leadIn_);
}

std::size_t IdealSource::outputsOnTicks(pc::MachineTime t, uint32_t step, std::size_t count,
                                        uint8_t* packed) {
    return EveryTickOf(*this, t, step, count, packed);
}

std::optional<pc::MachineTime> IdealSource::endTime() const {
    if (period_ > 0) {
        return std::nullopt;
    }
    return MachineTimeFromSendTime(leadIn_ + transmission_.duration());
}

}  // namespace radio

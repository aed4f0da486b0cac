/*
 * By default a source answers for the first tick only, so step and count go unused.
 */
#include "radio/signal_source.h"

#include "radio/demodulator.h"

namespace radio {

std::size_t SignalSource::outputsOnTicks(pc::MachineTime t, uint32_t /*step*/,
                                         std::size_t /*count*/, uint8_t* packed) {
    packed[0] = PackOutputs(outputsAt(t));
    return 1;
}

}  // namespace radio

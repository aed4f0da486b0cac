#pragma once
// Runs of ticks from a source whose outputs are a function of source time alone.
#include <cstddef>
#include <cstdint>

#include "radio/demodulator.h"

namespace radio {

// Its outputsOnTicks: each time asked of its own outputsAt, called straight.
template <typename Source>
std::size_t EveryTickOf(Source& source, pc::MachineTime t, uint32_t step, std::size_t count,
                        uint8_t* packed) {
    for (std::size_t k = 0; k < count; ++k) {
        packed[k] = PackOutputs(source.Source::outputsAt(t + k * step));
    }
    return count;
}

}  // namespace radio

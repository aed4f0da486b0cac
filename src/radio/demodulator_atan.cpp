#include "radio/demodulator_atan.h"

namespace radio {

// Four lanes at a time, with AVX's three-operand instructions in the clone for processors that
// have them; the same arctangents to the bit either way.
__attribute__((target_clones("avx2", "default"))) void FastAtan2Many(const float* y, const float* x,
                                                                     float* turn, size_t count) {
    for (size_t j = 0; j < count; j += 4) {
        Store4(turn + j, FastAtan2(Load4(y + j), Load4(x + j)));
    }
}

}  // namespace radio

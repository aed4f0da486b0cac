#pragma once
// Several channels of a recording folded into the one the demodulator hears.
#include <cstddef>

namespace radio {

// Folds frames of interleaved channels into out, block by block: the channel whose sound is most
// one tone at a time (as a single SSTV signal is) is taken, with every other channel that agrees
// with it, in phase or in anti-phase, mixed in; channels that disagree (another sound, or noise)
// are left out.
void FoldChannels(const float* interleaved, size_t frames, size_t channels, float* out);

}  // namespace radio

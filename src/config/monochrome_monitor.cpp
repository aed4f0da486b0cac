/*
 * Turns the letters of the configured assignment into one weight per output line, indexed by the
 * number of the bit that OutputLetterBit gives the letter.
 */
#include "config/monochrome_monitor.h"

#include <bit>

#include "config/configuration.h"
#include "config/output_assignment.h"
#include "platform/graphics.h"

namespace {

constexpr unsigned kWeights = 4;  // positions 1 to 4 of the assignment: weights 8, 4, 2, 1

}  // namespace

std::optional<pc::OutputWeights> MonochromeMonitorWeights() {
    if (graphDriver != EGA || monoMonitor == 0) {
        return std::nullopt;
    }
    pc::OutputWeights weights{};
    for (unsigned position = 0; position < kWeights && position < outputAssignment.size();
         ++position) {
        const uint8_t bit = OutputLetterBit(outputAssignment[position]);
        if (bit != 0) {
            // Added, not assigned, so a line named twice carries both weights: "GRgr" gives G 8
            // and R 4, while "RRgr" gives R 12.
            weights[static_cast<std::size_t>(std::countr_zero(bit))] +=
                static_cast<uint8_t>(8u >> position);
        }
    }
    return weights;
}

/*
 * Allocates the line buffers on a simulated machine and checks that they start at offset 0, read
 * as zeros and do not overlap. A second case makes the heap too small and expects the program to
 * end.
 */
#include "capture/line_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/dos.h"
#include "platform/machine.h"

namespace {

TEST(LineStore, EveryBufferStartsAtOffsetZeroClearedAndApart) {
    pc::powerOn(pc::MachineSetup{});
    // Leave the heap at an odd granule so the first buffer needs a filler too.
    getmem(1);
    AllocateLineStore();
    std::vector<uint32_t> starts;
    for (uint16_t i = 0; i < kLineBufferCount; ++i) {
        ASSERT_EQ(LineTable[i].offset, 0) << i;
        starts.push_back(linearAddress(LineTable[i]));
        for (uint16_t k = 0; k < kLineBufferSize; ++k) {
            ASSERT_EQ(LineBuffer(i)[k], 0);
        }
    }
    // Table order need not be address order. Once the starts are sorted, comparing neighbours is
    // enough to rule out an overlap.
    std::sort(starts.begin(), starts.end());
    for (std::size_t i = 1; i < starts.size(); ++i) {
        EXPECT_GE(starts[i] - starts[i - 1], kLineBufferSize);
    }
}

TEST(LineStore, AnExhaustedHeapEndsTheProgramWithRuntimeError203) {
    pc::MachineSetup setup;
    setup.heapKb = 100;
    pc::powerOn(setup);
    // The error text goes to stdout, so capturing must begin before the call that ends the
    // program.
    testing::internal::CaptureStdout();
    try {
        AllocateLineStore();
        FAIL() << "the line store does not fit in 100 KB";
    } catch (const pc::ProgramEnd& end) {
        EXPECT_EQ(end.exitCode, 203);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, testing::MatchesRegex("Runtime error 203 at [0-9A-F]{4}:000[0-9A-F]\\.\n"));
}

}  // namespace

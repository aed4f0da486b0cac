// The DOS heap: a fixed arena of conventional memory handed out in 8-byte granules, first fit.
#include <cstdio>
#include <iterator>
#include <map>

#include "platform/dos.h"
#include "platform/machine_internal.h"

namespace pc {
namespace {

// Serves a request from the lowest free block that fits, else from the unused space between
// heapTop and heapEnd; freemem joins a returned block with its free neighbours, so free blocks
// touch neither one another nor heapTop. The work is done on linear addresses. Blocks carry no
// size of their own, so freemem must be given the size that getmem got.
constexpr uint32_t kHeapOrigin = 0x10000;  // segment 1000h, offset 0
constexpr uint32_t kGranule = 8;
constexpr int kHeapOverflow = 203;

uint32_t heapEnd = kHeapOrigin;
uint32_t heapTop = kHeapOrigin;           // everything from here to heapEnd is free
std::map<uint32_t, uint32_t> freeBlocks;  // start -> size, below heapTop

// Rounds up: 13 gives 20 / 8 * 8 = 16, and 0 stays 0. The result needs 32 bits because 65535
// becomes 65536.
uint32_t granules(uint16_t size) {
    return (uint32_t{size} + kGranule - 1) / kGranule * kGranule;
}

FarPointer normalized(uint32_t linear) {
    return FarPointer{static_cast<uint16_t>(linear >> 4), static_cast<uint16_t>(linear & 0xF)};
}

[[noreturn]] void runtimeError(int code, uint32_t linear) {
    const FarPointer at = normalized(linear);
    std::printf("Runtime error %d at %04X:%04X.\n", code, at.segment, at.offset);
    std::fflush(stdout);
    halt(code);
}

}  // namespace

void resetHeap(uint32_t heapKb) {
    heapEnd = kHeapOrigin + heapKb * 1024;
    heapTop = kHeapOrigin;
    freeBlocks.clear();
}

}  // namespace pc

FarPointer getmem(uint16_t size) {
    using namespace pc;
    const uint32_t need = granules(size);
    for (auto it = freeBlocks.begin(); it != freeBlocks.end(); ++it) {
        if (it->second >= need) {
            const uint32_t start = it->first;
            const uint32_t rest = it->second - need;
            freeBlocks.erase(it);
            if (rest > 0) {
                freeBlocks.emplace(start + need, rest);
            }
            return normalized(start);
        }
    }
    // Compared as a difference, which cannot wrap because heapTop stays at or below heapEnd.
    if (heapEnd - heapTop < need) {
        runtimeError(kHeapOverflow, heapTop);
    }
    const uint32_t start = heapTop;
    heapTop += need;
    return normalized(start);
}

void freemem(FarPointer block, uint16_t size) {
    using namespace pc;
    uint32_t start = linearAddress(block);
    uint32_t length = granules(size);
    // Merge with the free neighbours on both sides.
    auto next = freeBlocks.lower_bound(start);
    if (next != freeBlocks.begin()) {
        auto before = std::prev(next);
        if (before->first + before->second == start) {
            start = before->first;
            length += before->second;
            freeBlocks.erase(before);
        }
    }
    if (next != freeBlocks.end() && start + length == next->first) {
        length += next->second;
        freeBlocks.erase(next);
    }
    // With 16-byte blocks at 10000h and 10010h and heapTop at 10020h, freeing the lower one lists
    // it; freeing the upper one then merges both and drops heapTop to 10000h.
    if (start + length == heapTop) {
        heapTop = start;
    } else {
        freeBlocks.emplace(start, length);
    }
}

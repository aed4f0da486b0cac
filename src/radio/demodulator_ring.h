#pragma once
// Ring buffers indexed by a running sample number, a power of two long.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace radio {

inline size_t PowerOfTwoAbove(double samples) {
    size_t size = 1;
    while (static_cast<double>(size) < samples) {
        size <<= 1;
    }
    return size;
}

template <typename T>
class Ring {
public:
    // size: a power of two.
    Ring(size_t size, T fill) : mask_(size - 1), items_(size, fill) {}
    T& operator[](uint64_t i) { return items_[static_cast<size_t>(i) & mask_]; }
    const T& operator[](uint64_t i) const { return items_[static_cast<size_t>(i) & mask_]; }
    // How many items from number i on lie one after another before the ring wraps: a loop over
    // them can step a pointer instead of masking every number.
    size_t untilWrap(uint64_t i) const { return items_.size() - (static_cast<size_t>(i) & mask_); }

private:
    size_t mask_;
    std::vector<T> items_;
};

}  // namespace radio

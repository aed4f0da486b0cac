#pragma once
// The median of the last few measurements: one that a passing disturbance spoils (a sync cut by
// the signal's end, a burst of noise) moves it no more than any other, where it would drag a
// running mean far off.
#include <algorithm>
#include <array>
#include <cstddef>

namespace radio {

template <size_t N>
class RecentMedian {
public:
    void clear() {
        count_ = 0;
        next_ = 0;
    }
    void push(double value) {
        values_[next_] = value;
        next_ = (next_ + 1) % N;
        count_ = std::min(count_ + 1, N);
    }
    bool empty() const { return count_ == 0; }
    // Of the measurements since clear(), at most the last N; not to be asked when empty.
    double median() const {
        std::array<double, N> sorted = values_;
        const auto end = sorted.begin() + static_cast<long>(count_);
        std::sort(sorted.begin(), end);
        const size_t half = count_ / 2;
        return count_ % 2 == 1 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2;
    }

private:
    std::array<double, N> values_{};
    size_t count_ = 0;
    size_t next_ = 0;
};

}  // namespace radio

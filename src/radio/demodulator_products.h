#pragma once
// The discriminator's raw material: each channel sample times the conjugate of the one a lag
// before it, whose angle is the phase the tone turned through in the lag, and each sample's
// power. Both are kept as running totals, so that the sum over any recent window is one
// difference, and a window over digital silence sums to exactly zero.
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <span>

#include "radio/demodulator_channel.h"
#include "radio/demodulator_ring.h"

namespace radio {

// Mean power per channel sample below which a window is silence: under the rounding noise of
// 16-bit samples, so that a tone as quiet as a recording can hold is still heard. Above it the
// squelch is how much of a window's power is one steady tone, which does not depend on level.
inline constexpr double kSilencePower = 1e-11;

struct ProductWindow {
    std::complex<double> sum;  // of the lagged products
    double power = 0;          // of the samples
    int length = 0;
    // How much of the window's power is one steady tone: near 1 for a tone, near 0 for noise
    // (whose products across the lag do not add up), 0 for silence.
    double clean() const {
        // std::abs of a complex number is hypot, several times slower, and guards against an
        // overflow that cannot happen here.
        return power > kSilencePower * length ? std::sqrt(std::norm(sum)) / power : 0.0;
    }
    // clean() >= atLeast, without the square root and the division.
    bool cleanAtLeast(double atLeast) const {
        return power > kSilencePower * length &&
               std::norm(sum) >= atLeast * atLeast * power * power;
    }
    // The sum turned towards a reference phase (unit length) and scaled by the power: near 1
    // for a clean tone at the reference, less for noise or a tone away from it.
    std::complex<double> against(std::complex<double> reference) const {
        return power > kSilencePower * length ? sum * std::conj(reference) / power
                                              : std::complex<double>{};
    }
};

// Each sample now[j] times the conjugate of then[j], and its power, widened to double.
void ProductsOf(const Complex* now, const Complex* then, size_t count, double* re, double* im,
                double* power);
// The differences last[j] - before[j] of running sums, rounded to float.
void WindowSums(const std::complex<double>* last, const std::complex<double>* before, size_t count,
                float* re, float* im);

class LaggedProducts {
public:
    // size: a power of two, more than the oldest sample ever asked for plus lag.
    LaggedProducts(size_t size, int lag)
        : lag_(static_cast<uint64_t>(lag)), y_(size, {}), sums_(size, {}), powers_(size, 0.0) {}

    // Takes count channel samples, the first of them number `next()`. The products of a piece
    // first, four or eight at a time, then the running totals, which must add up one
    // after another; the rings are walked by pointer between their wraps.
    void push(const Complex* in, size_t count) {
        uint64_t h = next_;
        std::complex<double> sum = sums_[h - 1];
        double power = powers_[h - 1];
        for (size_t done = 0; done < count;) {
            const size_t n =
                std::min({count - done, kPiece, y_.untilWrap(h), y_.untilWrap(h - lag_)});
            const Complex* const now = in + done;
            // A piece longer than the lag reaches back into itself: its samples go in first.
            std::copy_n(now, n, &y_[h]);
            const Complex* const then = &y_[h - lag_];
            std::array<double, kPiece> re, im, square;
            ProductsOf(now, then, n, re.data(), im.data(), square.data());
            std::complex<double>* const sums = &sums_[h];
            double* const powers = &powers_[h];
            for (size_t j = 0; j < n; ++j) {
                sum += std::complex<double>(re[j], im[j]);
                power += square[j];
                sums[j] = sum;
                powers[j] = power;
            }
            done += n;
            h += n;
        }
        next_ = h;
    }
    // The number of the next sample to come; the newest is one less.
    uint64_t next() const { return next_; }

    // The sum alone of that window, which is all a frequency needs.
    std::complex<double> sum(uint64_t first, uint64_t last) const {
        return sums_[last] - sums_[first - 1];
    }
    // The running sums of the products from number i on, as many as lie one after another in
    // the ring: a loop over many windows can step pointers instead of masking every number.
    std::span<const std::complex<double>> runningSums(uint64_t i) const {
        return {&sums_[i], sums_.untilWrap(i)};
    }
    // The sums of the count windows of length samples whose last samples are last, last + 1 ...
    // into re and im, rounded to float: all that an arctangent needs.
    void sums(uint64_t last, size_t count, int length, float* re, float* im) const {
        const uint64_t before = last - static_cast<uint64_t>(length);
        for (size_t done = 0; done < count;) {
            const size_t n = std::min(
                {count - done, sums_.untilWrap(last + done), sums_.untilWrap(before + done)});
            WindowSums(&sums_[last + done], &sums_[before + done], n, re + done, im + done);
            done += n;
        }
    }
    // The window of samples first to last (both included, first > lag). Its power is the mean
    // of the window's and of the window a lag earlier, which bounds the products' sum, even
    // where a tone fades out.
    ProductWindow window(uint64_t first, uint64_t last) const {
        const double power = powers_[last] - powers_[first - 1];
        const double earlier = powers_[last - lag_] - powers_[first - 1 - lag_];
        return {sums_[last] - sums_[first - 1], (power + earlier) / 2,
                static_cast<int>(last + 1 - first)};
    }
    // The window of length samples centred on centre (length odd).
    ProductWindow centred(uint64_t centre, int length) const {
        const auto half = static_cast<uint64_t>(length / 2);
        return window(centre - half, centre + half);
    }

private:
    static constexpr size_t kPiece = 64;
    uint64_t lag_;
    uint64_t next_ = 1;  // samples before 1 stand for the silence before the stream
    Ring<Complex> y_;
    Ring<std::complex<double>> sums_;
    Ring<double> powers_;
};

}  // namespace radio
